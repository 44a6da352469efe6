#pragma once

// The worst block: every block's CPU time while the host automates every parameter at every block
// and selects a factory program every 50 ms, for Kestrova and the floor plug-in.

#include <juce_core/juce_core.h>

struct AutomationStormOptions
{
    int blockSize = 64;
    int numBlocks = 100000; // per plug-in
    juce::File kestrovaBundle, floorBundle;
};

// Prints the per-block figures; returns the process's exit code (1 when a plug-in did not load).
int runAutomationStorm (const AutomationStormOptions& options);
