// Every block the host gives every parameter a new random value through the hosted plug-in's
// parameter interface, as a DAW's automation does (the values reach the plug-in with the block, in
// its parameter changes), and every 50 ms of audio it selects a random factory program through the
// framework's program interface, as a host's preset menu does (the plug-in loads it on its message
// thread, and the new values reach the blocks that follow). Each block's call is timed on
// its own, in the thread's CPU time, so that neither the host's work nor a preemption is charged to it.
//
// The two plug-ins run alternately in chunks of blocks, so that both meet the machine's noise alike, and
// so does a fixed piece of arithmetic of about a Kestrova block's length, whose tail is the machine's own.

#include "AutomationStorm.h"

#include "BenchStatistics.h"
#include "BlockRunner.h"
#include "HostedContenders.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace BenchStatistics;
using HostedContenders::sampleRate;

namespace
{
constexpr int chunkLength = 1000;
constexpr double programIntervalSeconds = 0.05;

// A transport that plays, as a DAW's does while it plays automation: the framework's VST3 wrapper then
// takes parameter values from the block's parameter changes alone, on the audio thread, as it does
// in a DAW, rather than from the edit controller on the message thread.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        return position;
    }
};

struct StormContender
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> automated;
    juce::Random random;
    long long framesDone = 0;
    long long nextProgramFrame = 0;
    int programsSelected = 0;
    bool selectedProgram = false; // before the block about to run
    std::vector<double> blockSeconds;
    std::vector<bool> followsProgram; // for each block: whether a program was selected just before it

    StormContender (juce::String n, std::unique_ptr<juce::AudioPluginInstance> i, juce::int64 seed) :
        name (std::move (n)), instance (std::move (i)), random (seed)
    {
        // Everything a user automates: not the wrapper's bypass switch (a bypassed plug-in does nothing)
        // nor its program-change parameter, which the program selection below drives.
        for (auto* p : instance->getParameters())
            if (p != instance->getBypassParameter() && p->getName (100) != "Program")
                automated.push_back (p);
    }

    // The host's work before a block: not timed.
    void automate (int blockSize)
    {
        for (auto* p : automated)
            p->setValue (random.nextFloat());

        const auto numPrograms = instance->getNumPrograms();
        selectedProgram = numPrograms > 1 && framesDone >= nextProgramFrame;
        if (selectedProgram)
        {
            instance->setCurrentProgram (random.nextInt (numPrograms));
            ++programsSelected;
            nextProgramFrame += (long long)(programIntervalSeconds * sampleRate);
        }
        framesDone += blockSize;
    }
};

// The same stretch of arithmetic at every call, about as long as a Kestrova block, timed as the blocks
// are and between them: the tail that the machine alone (interrupts, the hypervisor) gives a fixed
// piece of work, against which the plug-ins' tails can be read.
struct NoiseReference
{
    int iterations = 1000;
    std::vector<double> seconds;
    volatile float sink = 0.0f;

    double runOne() noexcept
    {
        const auto start = threadCpuSeconds();
        auto value = 0.0f;
        for (int i = 0; i < iterations; ++i)
            value = value * 0.999f + static_cast<float> (i); // one dependent chain: no vectorising
        sink = value;
        return threadCpuSeconds() - start;
    }

    void calibrate (double targetSeconds)
    {
        std::vector<double> trial;
        for (int i = 0; i < 500; ++i)
            trial.push_back (runOne());
        iterations = std::max (1, (int)(iterations * targetSeconds / median (trial)));
    }
};

void printRow (const juce::String& name, const std::vector<double>& t)
{
    std::printf ("  %-38s %9.3f %9.3f %9.3f %9.3f %9.1f %8.2fx\n", name.toRawUTF8(), median (t) * 1.0e6,
                 percentile (t, 0.99) * 1.0e6, percentile (t, 0.999) * 1.0e6, percentile (t, 0.9999) * 1.0e6,
                 *std::max_element (t.begin(), t.end()) * 1.0e6, percentile (t, 0.999) / median (t));
}
} // namespace

int runAutomationStorm (const AutomationStormOptions& options)
{
    std::vector<StormContender> contenders;
    for (const auto& [bundle, name] : { std::pair{ options.kestrovaBundle, juce::String ("Kestrova (VST3)") },
                                        std::pair{ options.floorBundle, juce::String ("Kestrova Floor (VST3)") } })
    {
        juce::String error;
        auto instance = HostedContenders::loadVst3 (bundle, options.blockSize, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "%s: %s\n", name.toRawUTF8(), error.toRawUTF8());
            return 1;
        }
        contenders.emplace_back (name, std::move (instance), 7 + (juce::int64)contenders.size());
    }

    PlayingTransport transport;
    for (auto& c : contenders)
        c.instance->setPlayHead (&transport);

    BlockRunner runner (options.blockSize);

    // Two seconds of the storm first, untimed, so that every path has run once; Kestrova's blocks there
    // set the length of the noise reference.
    std::vector<double> warmUp;
    for (auto& c : contenders)
        for (int b = 0; b < (int)(2.0 * sampleRate) / options.blockSize; ++b)
        {
            c.automate (options.blockSize);
            const auto seconds = runner.runOne (*c.instance, options.blockSize);
            if (&c == &contenders.front())
                warmUp.push_back (seconds);
        }
    for (auto& c : contenders)
        c.programsSelected = 0;

    NoiseReference reference;
    reference.calibrate (median (warmUp));

    for (int done = 0; done < options.numBlocks; done += chunkLength)
    {
        const auto numThisChunk = std::min (chunkLength, options.numBlocks - done);
        for (auto& c : contenders)
            for (int b = 0; b < numThisChunk; ++b)
            {
                c.automate (options.blockSize);
                const auto seconds = runner.runOne (*c.instance, options.blockSize);
                c.blockSeconds.push_back (seconds);
                c.followsProgram.push_back (c.selectedProgram);
            }
        for (int b = 0; b < numThisChunk; ++b)
            reference.seconds.push_back (reference.runOne());
    }

    std::printf ("Automation storm: 48 kHz stereo, %d-frame blocks, %d timed blocks per plug-in; every parameter set\n"
                 "to a random value at every block, a random factory program selected every %.0f ms of audio\n\n",
                 options.blockSize, options.numBlocks, programIntervalSeconds * 1.0e3);
    std::printf ("  %-38s %9s %9s %9s %9s %9s %9s\n", "CPU time per block, us", "median", "p99", "p99.9", "p99.99",
                 "max", "p99.9 /");
    std::printf ("  %-38s %9s %9s %9s %9s %9s %9s\n", "", "", "", "", "", "", "median");
    for (const auto& c : contenders)
        printRow (c.name, c.blockSeconds);
    printRow ("Fixed arithmetic, no plug-in", reference.seconds);

    const auto maxOf = [] (const StormContender& c)
    { return *std::max_element (c.blockSeconds.begin(), c.blockSeconds.end()); };
    std::printf ("\n  Kestrova's max / the floor's max: %.2fx\n", maxOf (contenders[0]) / maxOf (contenders[1]));
    std::printf ("  Kestrova: %d programs selected\n", contenders[0].programsSelected);
    std::printf ("  The fixed arithmetic's tail is the machine's alone: the same work at every call.\n");

    // Where the tail comes from: the blocks that follow a program selection, and the others.
    const auto& k = contenders[0];
    std::vector<double> afterProgram, others;
    for (size_t b = 0; b < k.blockSeconds.size(); ++b)
        (k.followsProgram[b] ? afterProgram : others).push_back (k.blockSeconds[b]);
    if (!afterProgram.empty() && !others.empty())
        for (const auto& [label, t] :
             { std::pair{ "after a program", &afterProgram }, std::pair{ "all others", &others } })
            std::printf ("  Kestrova, blocks %-16s %6zu blocks: median %.3f, p99 %.3f, p99.9 %.3f us\n", label,
                         t->size(), median (*t) * 1.0e6, percentile (*t, 0.99) * 1.0e6, percentile (*t, 0.999) * 1.0e6);
    return 0;
}
