#pragma once

// The plug-in's state block as each host format carries it. The VST3 host keeps the component's
// state (the block, then the wrapper's own trailer) as text inside an XML document; the LV2 host
// keeps a Turtle description whose "StateString" property holds the block as text.

#include "HostedPlugin.h"

#include <optional>

namespace HostState
{
// The plug-in's block inside a host's state, or nothing when it cannot be found.
std::optional<juce::MemoryBlock> unwrap (const HostFormat& format, const juce::MemoryBlock& hostState);

// A host state like the template (a state the same host produced) carrying the given block instead,
// whatever bytes it holds.
juce::MemoryBlock wrap (const HostFormat& format, const juce::MemoryBlock& templateState,
                        const juce::MemoryBlock& pluginBlock);
} // namespace HostState
