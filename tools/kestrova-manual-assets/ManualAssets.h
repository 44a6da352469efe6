#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <vector>

// One file the manual needs: its path below the documentation folder ("presets.md",
// "images/editor-100.png", ...) and its bytes.
struct ManualAsset
{
    juce::String relativePath;
    juce::MemoryBlock bytes;
};

// Every generated file of the manual, in a fixed order: the factory preset list, then the editor's
// pictures as PNG. Must run on the message thread.
std::vector<ManualAsset> makeManualAssets();

// The command: kestrova-manual-assets OUTPUT_FOLDER writes every asset below OUTPUT_FOLDER (each
// file through a temporary file renamed into place) and lists what it wrote on out. Bad arguments
// or a failed write give a one-line error on err and a non-zero exit code.
int runManualAssetsTool (const juce::StringArray& args, std::ostream& out, std::ostream& err);
