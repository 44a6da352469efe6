#pragma once

// Kestrova against its peers and the floor plug-in at every block size of a list, runs interleaved.

#include <juce_core/juce_core.h>

#include <vector>

struct BlockSizeComparisonOptions
{
    std::vector<int> blockSizes;
    int pairs = 15;
    double secondsPerRun = 30.0;
    juce::File kestrovaBundle, floorBundle;
};

// Prints the tables and the fits; returns the process's exit code (1 when a contender did not load).
int runBlockSizeComparison (const BlockSizeComparisonOptions& options);
