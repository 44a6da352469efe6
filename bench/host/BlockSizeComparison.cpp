// Settings, each against its peer:
//   echo core:     taps off, character off, reverb off, feedback 0.5, 375 ms
//                  against Calf Vintage Delay ("Plain" medium, stereo, 375 ms both sides, feedback 0.5)
//   defaults:      a new plug-in (7 taps, the Normal reverb) against Calf Reverb with its defaults
//   everything on: 8 taps, reverse, wow/flutter 1, 3 springs, ping-pong, notch, duck; realtime factor
//   floor:         the do-nothing plug-in of bench/floor, the wrapper's own cost
//
// A run is a given length of audio through one instance, in blocks of one size. For each block size in
// turn the runs are interleaved (A B A B ... for every setting, the pairs one after another), so that a
// neighbour's load on a shared machine spreads over all contenders instead of spoiling one; the fastest
// run and the median are reported, in the processing thread's CPU time. Every instance is prepared once
// for the largest block and then given blocks of each size, as hosts do when their block size varies.

#include "BlockSizeComparison.h"

#include "BenchStatistics.h"
#include "BlockRunner.h"
#include "HostedContenders.h"

#include "Core/ParameterIDs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

using namespace BenchStatistics;
using HostedContenders::sampleRate;

namespace
{
struct Contender
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::map<int, std::vector<double>> seconds; // per block size, one per run
    float warmUpLevel = 0.0f;                   // RMS of the output while warming up: proof that it processes

    // Median CPU seconds of one block of the given size.
    double medianBlockSeconds (int blockSize, int blocksPerRun) const
    {
        return median (seconds.at (blockSize)) / blocksPerRun;
    }
};

struct Setting
{
    juce::String name;
    Contender kestrova;
    std::optional<Contender> peer;
};

std::map<juce::String, float> allTaps (bool enabled)
{
    std::map<juce::String, float> values;
    for (int tap = 1; tap <= 8; ++tap)
        values["tap" + juce::String (tap) + "Enabled"] = enabled ? 1.0f : 0.0f;
    return values;
}

std::optional<Contender> vst3 (const juce::File& bundle, const juce::String& name, int maxBlockSize,
                               const std::map<juce::String, float>& values)
{
    juce::String error;
    auto instance = HostedContenders::loadVst3 (bundle, maxBlockSize, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s: %s\n", name.toRawUTF8(), error.toRawUTF8());
        return std::nullopt;
    }
    if (!values.empty() && !HostedContenders::setKestrovaState (*instance, values))
    {
        std::fprintf (stderr, "%s: the settings did not take\n", name.toRawUTF8());
        return std::nullopt;
    }
    return Contender{ name, std::move (instance), {} };
}

std::optional<Contender> calf (const juce::String& uri, const juce::String& name, int maxBlockSize,
                               const std::map<juce::String, juce::String>& values)
{
    juce::String error;
    auto instance = HostedContenders::loadLv2 (uri, maxBlockSize, error);
    if (instance == nullptr || !HostedContenders::setParametersByText (*instance, values, error))
    {
        std::fprintf (stderr, "%s: %s\n(the peers come with: scripts/install-deps.sh --bench)\n", name.toRawUTF8(),
                      error.toRawUTF8());
        return std::nullopt;
    }
    return Contender{ name, std::move (instance), {} };
}

int blocksPerRun (double secondsPerRun, int blockSize)
{
    return (int)std::ceil (secondsPerRun * sampleRate / blockSize);
}

void printContender (const Contender& c, int blockSize, int numBlocks)
{
    const auto& runs = c.seconds.at (blockSize);
    const auto frames = (double)numBlocks * blockSize;
    const auto audioSeconds = frames / sampleRate;
    const auto best = fastest (runs), middle = median (runs);
    std::printf ("  %-40s %9.1f %9.1f %10.1f %10.1f %9.2f %9.2f   %.3f\n", c.name.toRawUTF8(), best * 1.0e3,
                 middle * 1.0e3, audioSeconds / best, audioSeconds / middle, best * 1.0e9 / frames,
                 middle * 1.0e9 / frames, (double)c.warmUpLevel);
}

double medianPairRatio (const Contender& a, const Contender& b, int blockSize)
{
    const auto& ra = a.seconds.at (blockSize);
    const auto& rb = b.seconds.at (blockSize);
    std::vector<double> ratios;
    for (size_t i = 0; i < ra.size(); ++i)
        ratios.push_back (ra[i] / rb[i]);
    return median (ratios);
}

void printBlockSize (const std::vector<Setting>& settings, const Contender& floor, int blockSize, int numBlocks)
{
    std::printf ("\n%d-frame blocks (%d per run)\n", blockSize, numBlocks);
    std::printf ("  %-40s %9s %9s %10s %10s %9s %9s   %s\n", "", "fastest", "median", "realtime", "realtime",
                 "ns/frame", "ns/frame", "output");
    std::printf ("  %-40s %9s %9s %10s %10s %9s %9s   %s\n", "", "CPU ms", "CPU ms", "x fastest", "x median", "fastest",
                 "median", "RMS");
    for (const auto& s : settings)
    {
        std::printf ("%s\n", s.name.toRawUTF8());
        printContender (s.kestrova, blockSize, numBlocks);
        if (!s.peer)
            continue;

        printContender (*s.peer, blockSize, numBlocks);
        const auto& ours = s.kestrova.seconds.at (blockSize);
        const auto& theirs = s.peer->seconds.at (blockSize);
        std::printf ("  %-40s fastest %.2fx   median %.2fx   (median of pair ratios %.2fx)\n", "Kestrova / peer",
                     fastest (ours) / fastest (theirs), median (ours) / median (theirs),
                     medianPairRatio (s.kestrova, *s.peer, blockSize));
    }
    std::printf ("floor\n");
    printContender (floor, blockSize, numBlocks);
}

void printSummary (const std::vector<Setting>& settings, const Contender& floor, const std::vector<int>& blockSizes,
                   double secondsPerRun)
{
    std::printf ("\nSummary: median ns/frame; ratios are medians of the pair ratios; realtime from the median run\n");
    std::printf ("  %6s | %8s %8s %7s | %8s %8s %7s | %10s | %11s\n", "block", "core", "Vintage", "ratio", "defaults",
                 "Reverb", "ratio", "everything", "floor");
    std::printf ("  %6s | %8s %8s %7s | %8s %8s %7s | %10s | %11s\n", "frames", "ns/frame", "ns/frame", "", "ns/frame",
                 "ns/frame", "", "x realtime", "us/block");
    for (const auto blockSize : blockSizes)
    {
        const auto numBlocks = blocksPerRun (secondsPerRun, blockSize);
        const auto nsPerFrame = [&] (const Contender& c)
        { return c.medianBlockSeconds (blockSize, numBlocks) * 1.0e9 / blockSize; };
        const auto& core = settings[0];
        const auto& defaults = settings[1];
        const auto& everything = settings[2].kestrova;
        // A missing peer's columns read 0.
        const auto peerNs = [&] (const Setting& s) { return s.peer ? nsPerFrame (*s.peer) : 0.0; };
        const auto peerRatio = [&] (const Setting& s)
        { return s.peer ? medianPairRatio (s.kestrova, *s.peer, blockSize) : 0.0; };
        std::printf ("  %6d | %8.2f %8.2f %6.2fx | %8.2f %8.2f %6.2fx | %9.1fx | %11.3f\n", blockSize,
                     nsPerFrame (core.kestrova), peerNs (core), peerRatio (core), nsPerFrame (defaults.kestrova),
                     peerNs (defaults), peerRatio (defaults), 1.0e9 / sampleRate / nsPerFrame (everything),
                     floor.medianBlockSeconds (blockSize, numBlocks) * 1.0e6);
    }
}

LineFit fitOf (const Contender& c, const std::vector<int>& blockSizes, double secondsPerRun)
{
    std::vector<double> x, y;
    for (const auto blockSize : blockSizes)
    {
        x.push_back (blockSize);
        y.push_back (c.medianBlockSeconds (blockSize, blocksPerRun (secondsPerRun, blockSize)));
    }
    return fitLine (x, y);
}

void printFits (const std::vector<Setting>& settings, const Contender& floor, const std::vector<int>& blockSizes,
                double secondsPerRun)
{
    std::printf ("\nStraight-line fit of the median CPU time per block over the block sizes (relative errors):\n");
    std::printf ("  time per block = fixed + per frame x frames\n");
    std::printf ("  %-50s %14s %12s\n", "", "fixed us/block", "ns/frame");
    const auto floorFit = fitOf (floor, blockSizes, secondsPerRun);
    const auto print = [&] (const juce::String& label, const LineFit& fit)
    { std::printf ("  %-50s %14.3f %12.2f\n", label.toRawUTF8(), fit.fixed * 1.0e6, fit.perUnit * 1.0e9); };

    std::vector<std::pair<juce::String, double>> oursOverFloor;
    for (const auto& s : settings)
    {
        const auto ours = fitOf (s.kestrova, blockSizes, secondsPerRun);
        print (s.name + ": " + s.kestrova.name, ours);
        if (s.peer)
            print (s.name + ": " + s.peer->name, fitOf (*s.peer, blockSizes, secondsPerRun));
        oursOverFloor.emplace_back (s.name, ours.fixed - floorFit.fixed);
    }
    print ("floor: " + floor.name, floorFit);

    std::printf ("\nKestrova's fixed cost per block over the floor's:");
    for (const auto& [name, difference] : oursOverFloor)
        std::printf ("  %s %+.3f us", name.toRawUTF8(), difference * 1.0e6);
    std::printf ("\n");
}
} // namespace

int runBlockSizeComparison (const BlockSizeComparisonOptions& options)
{
    const auto maxBlockSize = *std::max_element (options.blockSizes.begin(), options.blockSizes.end());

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

    const auto& bundle = options.kestrovaBundle;
    auto kestrovaCore = vst3 (bundle, "Kestrova (VST3)", maxBlockSize, core);
    auto kestrovaDefaults = vst3 (bundle, "Kestrova (VST3)", maxBlockSize, {});
    auto kestrovaEverything = vst3 (bundle, "Kestrova (VST3)", maxBlockSize, everything);
    auto floor = vst3 (options.floorBundle, "Kestrova Floor (VST3, does nothing)", maxBlockSize, {});
    // 120 BPM in sixteenths: 3 of them are 375 ms on both sides.
    auto vintageDelay =
        calf ("http://calf.sourceforge.net/plugins/VintageDelay", "Calf Vintage Delay (LV2, Plain)", maxBlockSize,
              { { "Medium", "Plain" },
                { "Mix mode", "Stereo" },
                { "Timing", "BPM" },
                { "BPM", "120" },
                { "Subdivide", "4" },
                { "Time L", "3" },
                { "Time R", "3" },
                { "Feedback", "0.5" } });
    auto reverb = calf ("http://calf.sourceforge.net/plugins/Reverb", "Calf Reverb (LV2)", maxBlockSize, {});
    // Without the peers (not installed) Kestrova and the floor are still measured: the figures of a
    // change to Kestrova alone need no peer, and each setting without one prints its own figures.
    if (!(kestrovaCore && kestrovaDefaults && kestrovaEverything && floor))
        return 1;

    std::vector<Setting> settings;
    settings.push_back ({ "echo core", std::move (*kestrovaCore), std::move (vintageDelay) });
    settings.push_back ({ "defaults", std::move (*kestrovaDefaults), std::move (reverb) });
    settings.push_back ({ "everything on", std::move (*kestrovaEverything), std::nullopt });

    std::vector<Contender*> all;
    for (auto& s : settings)
    {
        all.push_back (&s.kestrova);
        if (s.peer)
            all.push_back (&*s.peer);
    }
    all.push_back (&*floor);

    BlockRunner runner (maxBlockSize);

    // Two seconds first, so that lines, taps and reverbs run on real content. No block is ever longer
    // than the instances were prepared for: the framework's VST3 wrapper copies every block into
    // buffers of that size.
    const auto warmUpBlockSize = std::min (512, maxBlockSize);
    for (auto* c : all)
    {
        runner.run (*c->instance, warmUpBlockSize, (int)(2.0 * sampleRate) / warmUpBlockSize);
        c->warmUpLevel = runner.outputLevel();
    }

    for (const auto blockSize : options.blockSizes)
    {
        const auto numBlocks = blocksPerRun (options.secondsPerRun, blockSize);
        // A short run at the new size first: what depends on the block length settles outside the timing.
        for (auto* c : all)
            runner.run (*c->instance, blockSize, 8);

        for (int pair = 0; pair < options.pairs; ++pair)
            for (auto* c : all)
                c->seconds[blockSize].push_back (runner.run (*c->instance, blockSize, numBlocks));
    }

    juce::StringArray sizes;
    for (const auto blockSize : options.blockSizes)
        sizes.add (juce::String (blockSize));
    std::printf ("Host-level A/B: 48 kHz stereo, blocks of %s frames, %d interleaved pairs of %.1f s of audio each\n",
                 sizes.joinIntoString (", ").toRawUTF8(), options.pairs, options.secondsPerRun);
    for (const auto blockSize : options.blockSizes)
        printBlockSize (settings, *floor, blockSize, blocksPerRun (options.secondsPerRun, blockSize));

    printSummary (settings, *floor, options.blockSizes, options.secondsPerRun);
    if (options.blockSizes.size() >= 2)
        printFits (settings, *floor, options.blockSizes, options.secondsPerRun);
    return 0;
}
