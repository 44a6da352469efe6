#pragma once

// The plug-in's own state block (the framework's binary envelope around a "PARAMETERS" document
// whose "TapStates" child holds the 32 tap values and "MidiMap" the controller map), read and made the way a test needs
// it: every value as the text the plug-in wrote, so that a round trip can be compared exactly, and damaged copies of a
// good block of every kind a host or a disk could produce.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace PluginStateBlock
{
// ID and value text of every PARAM, in document order.
using Entries = std::vector<std::pair<juce::String, juce::String>>;

struct Values
{
    Entries parameters; // the children of the root but "TapStates", "ABCompare" and "MidiMap"
    Entries taps;       // the PARAM children of "TapStates"
};

// Nothing when the block is not an envelope around a "PARAMETERS" document (any letter case).
std::optional<Values> read (const juce::MemoryBlock& block);

// The block with its "TapStates" replaced by a random tap set within the ranges the program keeps to.
juce::MemoryBlock withRandomTaps (const juce::MemoryBlock& block, juce::Random& random);

// A damaged or hostile copy of a good block: random bytes, a broken envelope, a cut or bit-flipped
// block, or a document with bad numbers, unknown or missing IDs, a foreign root, misplaced or
// repeated tap elements, deep nesting or a flood of elements. The kind is random.
juce::MemoryBlock damaged (const juce::MemoryBlock& good, juce::Random& random);
} // namespace PluginStateBlock
