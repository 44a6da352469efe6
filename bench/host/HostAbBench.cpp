// Host-level A/B benchmark: the built Kestrova VST3 against Debian's LV2 peers, each loaded through
// the framework's plug-in hosting and called the way a DAW calls it (48 kHz stereo, 512-frame blocks,
// processBlock in place), so the figures include what a host's meter includes: the wrapper,
// parameter reading, settings cooking and meters.
//
// Settings, each against its peer:
//   echo core:     taps off, character off, reverb off, feedback 0.5, 375 ms
//                  against Calf Vintage Delay ("Plain" medium, stereo, 375 ms both sides, feedback 0.5)
//   defaults:      a new plug-in (7 taps, the Normal reverb) against Calf Reverb with its defaults
//   everything on: 8 taps, reverse, wow/flutter 1, 3 springs, ping-pong, notch, duck; realtime factor
//
// A run is a given length of audio through one instance. The runs are interleaved (A B A B ... for
// every setting in turn, the pairs one after another), so that a neighbour's load on a shared machine
// spreads over all contenders instead of spoiling one; the fastest run and the median are reported,
// in the processing thread's CPU time.
// Google Benchmark does not fit this shape (two plug-ins alternating within one measurement), so this
// is a plain program. It prints figures and judges nothing.
//
// Usage: kestrova_host_ab [--pairs N] [--seconds S] [--vst3 path/to/Kestrova.vst3]

#include "HostedContenders.h"

#include "Core/ParameterIDs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace
{
using HostedContenders::blockSize;
using HostedContenders::sampleRate;

struct Contender
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<double> seconds; // one per run
    float warmUpLevel = 0.0f;    // RMS of the output while warming up: proof that it processes
};

struct Setting
{
    juce::String name;
    Contender kestrova;
    std::optional<Contender> peer;
};

// Noise at -6 dBFS peak, a whole number of blocks long, looped through every run.
juce::AudioBuffer<float> makeSource()
{
    const auto numBlocks = (int)std::ceil (sampleRate / blockSize);
    juce::AudioBuffer<float> source (2, numBlocks * blockSize);
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < source.getNumSamples(); ++k)
            source.setSample (c, k, random.nextFloat() - 0.5f);
    return source;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

class Runner
{
public:
    Runner() : source (makeSource()), io (2, blockSize) {}

    // Processes the given number of blocks and returns the processing thread's CPU seconds for them.
    // CPU time rather than wall time: on a shared machine a run that is preempted would otherwise be
    // charged for its neighbours' work; on a quiet machine the two agree. Copying the input into the
    // block costs the same for every contender and is a small fraction of a percent of a run.
    double run (juce::AudioPluginInstance& instance, int numBlocks)
    {
        const auto start = threadCpuSeconds();
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                io.copyFrom (c, 0, source, c, position, blockSize);
            position = (position + blockSize) % source.getNumSamples();
            midi.clear();
            instance.processBlock (io, midi);
        }
        return threadCpuSeconds() - start;
    }

    float outputLevel() const { return std::max (io.getRMSLevel (0, 0, blockSize), io.getRMSLevel (1, 0, blockSize)); }

private:
    juce::AudioBuffer<float> source, io;
    juce::MidiBuffer midi;
    int position = 0;
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double fastest (const std::vector<double>& values)
{
    return *std::min_element (values.begin(), values.end());
}

std::map<juce::String, float> allTaps (bool enabled)
{
    std::map<juce::String, float> values;
    for (int tap = 1; tap <= 8; ++tap)
        values["tap" + juce::String (tap) + "Enabled"] = enabled ? 1.0f : 0.0f;
    return values;
}

std::optional<Contender> kestrova (const juce::File& bundle, const juce::String& name,
                                   std::map<juce::String, float> values)
{
    juce::String error;
    auto instance = HostedContenders::loadVst3 (bundle, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "Kestrova VST3: %s\n", error.toRawUTF8());
        return std::nullopt;
    }
    if (!values.empty() && !HostedContenders::setKestrovaState (*instance, values))
    {
        std::fprintf (stderr, "Kestrova VST3: the %s settings did not take\n", name.toRawUTF8());
        return std::nullopt;
    }
    return Contender{ "Kestrova (VST3)", std::move (instance), {} };
}

std::optional<Contender> calf (const juce::String& uri, const juce::String& name,
                               const std::map<juce::String, juce::String>& values)
{
    juce::String error;
    auto instance = HostedContenders::loadLv2 (uri, error);
    if (instance == nullptr || !HostedContenders::setParametersByText (*instance, values, error))
    {
        std::fprintf (stderr, "%s: %s\n(the peers come with: scripts/install-deps.sh --bench)\n", name.toRawUTF8(),
                      error.toRawUTF8());
        return std::nullopt;
    }
    return Contender{ name, std::move (instance), {} };
}

void printContender (const Contender& c, int framesPerRun)
{
    const auto audioSeconds = framesPerRun / sampleRate;
    const auto best = fastest (c.seconds), middle = median (c.seconds);
    std::printf ("  %-40s %9.1f %9.1f %10.1f %10.1f %9.2f %9.2f   %.3f\n", c.name.toRawUTF8(), best * 1.0e3,
                 middle * 1.0e3, audioSeconds / best, audioSeconds / middle, best * 1.0e9 / framesPerRun,
                 middle * 1.0e9 / framesPerRun, (double)c.warmUpLevel);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    int pairs = 15;
    double secondsPerRun = 30.0;
    auto bundle = juce::File (KESTROVA_VST3_BUNDLE);
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--pairs")
            pairs = std::max (1, value.getIntValue());
        else if (option == "--seconds")
            secondsPerRun = std::max (0.1, value.getDoubleValue());
        else if (option == "--vst3")
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
        {
            std::fprintf (stderr, "usage: %s [--pairs N] [--seconds S] [--vst3 path/to/Kestrova.vst3]\n", argv[0]);
            return 2;
        }
    }

    auto core = allTaps (false);
    core[ParamIDs::characterOn] = 0.0f;
    core[ParamIDs::reverbOn] = 0.0f;
    core[ParamIDs::syncEnabled] = 0.0f;
    core[ParamIDs::delayTimeMs] = 375.0f;
    core[ParamIDs::feedback] = 0.5f;

    auto everything = allTaps (true);
    everything[ParamIDs::characterOn] = 1.0f;
    everything[ParamIDs::reverseEnabled] = 1.0f;
    everything[ParamIDs::wowFlutterAmount] = 1.0f;
    everything[ParamIDs::reverbMode] = 1.0f;
    everything[ParamIDs::springCount] = 2.0f; // "3"
    everything[ParamIDs::pingPong] = 1.0f;
    everything[ParamIDs::filterType] = 3.0f; // "Notch"
    everything[ParamIDs::duckAmount] = 0.5f;

    auto kestrovaCore = kestrova (bundle, "echo core", core);
    auto kestrovaDefaults = kestrova (bundle, "defaults", {});
    auto kestrovaEverything = kestrova (bundle, "everything on", everything);
    // 120 BPM in sixteenths: 3 of them are 375 ms on both sides.
    auto vintageDelay = calf ("http://calf.sourceforge.net/plugins/VintageDelay", "Calf Vintage Delay (LV2, Plain)",
                              { { "Medium", "Plain" },
                                { "Mix mode", "Stereo" },
                                { "Timing", "BPM" },
                                { "BPM", "120" },
                                { "Subdivide", "4" },
                                { "Time L", "3" },
                                { "Time R", "3" },
                                { "Feedback", "0.5" } });
    auto reverb = calf ("http://calf.sourceforge.net/plugins/Reverb", "Calf Reverb (LV2)", {});
    if (!(kestrovaCore && kestrovaDefaults && kestrovaEverything && vintageDelay && reverb))
        return 1;

    std::vector<Setting> settings;
    settings.push_back ({ "echo core", std::move (*kestrovaCore), std::move (vintageDelay) });
    settings.push_back ({ "defaults", std::move (*kestrovaDefaults), std::move (reverb) });
    settings.push_back ({ "everything on", std::move (*kestrovaEverything), std::nullopt });

    Runner runner;
    const auto blocksPerRun = (int)std::ceil (secondsPerRun * sampleRate / blockSize);
    const auto framesPerRun = blocksPerRun * blockSize;

    // Two seconds first, so that lines, taps and reverbs run on real content.
    for (auto& s : settings)
        for (auto* c : { &s.kestrova, s.peer ? &*s.peer : nullptr })
            if (c != nullptr)
            {
                runner.run (*c->instance, (int)(2.0 * sampleRate) / blockSize);
                c->warmUpLevel = runner.outputLevel();
            }

    for (int pair = 0; pair < pairs; ++pair)
        for (auto& s : settings)
        {
            s.kestrova.seconds.push_back (runner.run (*s.kestrova.instance, blocksPerRun));
            if (s.peer)
                s.peer->seconds.push_back (runner.run (*s.peer->instance, blocksPerRun));
        }

    std::printf ("Host-level A/B: 48 kHz stereo, %d-frame blocks, %d interleaved pairs of %.1f s of audio each\n\n",
                 blockSize, pairs, framesPerRun / sampleRate);
    std::printf ("  %-40s %9s %9s %10s %10s %9s %9s   %s\n", "", "fastest", "median", "realtime", "realtime",
                 "ns/frame", "ns/frame", "output");
    std::printf ("  %-40s %9s %9s %10s %10s %9s %9s   %s\n", "", "CPU ms", "CPU ms", "x fastest", "x median", "fastest",
                 "median", "RMS");
    for (const auto& s : settings)
    {
        std::printf ("%s\n", s.name.toRawUTF8());
        printContender (s.kestrova, framesPerRun);
        if (!s.peer)
            continue;

        printContender (*s.peer, framesPerRun);
        std::vector<double> pairRatios;
        for (size_t i = 0; i < s.kestrova.seconds.size(); ++i)
            pairRatios.push_back (s.kestrova.seconds[i] / s.peer->seconds[i]);
        std::printf ("  %-40s fastest %.2fx   median %.2fx   (median of pair ratios %.2fx)\n", "Kestrova / peer",
                     fastest (s.kestrova.seconds) / fastest (s.peer->seconds),
                     median (s.kestrova.seconds) / median (s.peer->seconds), median (pairRatios));
    }
    return 0;
}
