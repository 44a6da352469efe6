// Host-level A/B benchmark: the built Kestrova VST3 against Debian's LV2 peers and against a floor
// plug-in that does nothing, each loaded through the framework's plug-in hosting and called the way a
// DAW calls it (48 kHz stereo, processBlock in place), so the figures include what a host's meter
// includes: the wrapper, parameter reading, settings cooking and meters.
//
// Two modes:
//   (default)  every block size of a list, runs interleaved; per size the comparisons with the peers,
//              then a straight-line fit (fixed cost per block + cost per frame) for every contender
//              (see BlockSizeComparison.cpp)
//   --storm    the CPU time of every single block at one block size while the host automates every
//              parameter and selects factory programs (see AutomationStorm.cpp)
//
// Google Benchmark does not fit this shape (plug-ins alternating within one measurement), so this is
// a plain program. It prints figures and judges nothing.

#include "AutomationStorm.h"
#include "BlockSizeComparison.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
void printUsage (const char* program)
{
    std::fprintf (stderr,
                  "usage: %s [--blocks 16,32,64,128,512,2048] [--pairs N] [--seconds S]\n"
                  "       %s --storm [--storm-blocks N] [--block-size N]\n"
                  "       common: [--vst3 path/to/Kestrova.vst3] [--floor path/to/KestrovaFloor.vst3]\n",
                  program, program);
}

bool parseBlockSizes (const juce::String& text, std::vector<int>& sizes)
{
    sizes.clear();
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto trimmed = item.trim();
        if (!trimmed.containsOnly ("0123456789") || trimmed.isEmpty())
            return false;
        const auto size = trimmed.getIntValue();
        if (size < 1 || size > 65536)
            return false;
        sizes.push_back (size);
    }
    return !sizes.empty();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    BlockSizeComparisonOptions comparison;
    comparison.blockSizes = { 16, 32, 64, 128, 512, 2048 };
    AutomationStormOptions storm;
    bool stormMode = false;
    auto kestrovaBundle = juce::File (KESTROVA_VST3_BUNDLE);
    auto floorBundle = juce::File (KESTROVA_FLOOR_VST3_BUNDLE);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--storm")
        {
            stormMode = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            std::fprintf (stderr, "%s: %s needs a value\n", argv[0], argv[i]);
            printUsage (argv[0]);
            return 2;
        }

        const juce::String value (argv[++i]);
        if (option == "--pairs")
            comparison.pairs = std::max (1, value.getIntValue());
        else if (option == "--seconds")
            comparison.secondsPerRun = std::max (0.1, value.getDoubleValue());
        else if (option == "--storm-blocks")
            storm.numBlocks = std::max (1, value.getIntValue());
        else if (option == "--block-size")
            storm.blockSize = juce::jlimit (1, 65536, value.getIntValue());
        else if (option == "--vst3")
            kestrovaBundle = cwd.getChildFile (value);
        else if (option == "--floor")
            floorBundle = cwd.getChildFile (value);
        else if (option == "--blocks")
        {
            if (!parseBlockSizes (value, comparison.blockSizes))
            {
                std::fprintf (stderr, "%s: --blocks takes a comma-separated list of frame counts (1..65536)\n",
                              argv[0]);
                return 2;
            }
        }
        else
        {
            printUsage (argv[0]);
            return 2;
        }
    }

    if (stormMode)
    {
        storm.kestrovaBundle = kestrovaBundle;
        storm.floorBundle = floorBundle;
        return runAutomationStorm (storm);
    }
    comparison.kestrovaBundle = kestrovaBundle;
    comparison.floorBundle = floorBundle;
    return runBlockSizeComparison (comparison);
}
