#pragma once

#include "Core/LiveSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

class CompareSlots;
class EditHistory;

// The host state block: the parameter tree's XML with a trailing "TapStates" element, inside the
// framework's binary envelope. The A/B slot kept aside travels in it too (see CompareSlots).
namespace PluginState
{
inline constexpr const char* tapStatesTag = "TapStates";
inline constexpr const char* paramTag = "PARAM";

void save (const LiveSettings& settings, const CompareSlots& slots, juce::MemoryBlock& destData);

// Restores what it can read; a block it cannot read changes nothing. The edit history is cleared,
// since its steps were made on settings that are gone.
void restore (const LiveSettings& settings, CompareSlots& slots, EditHistory& history, const void* data,
              int sizeInBytes);

// The document inside a block, or nothing when the envelope is broken or its text does not parse
// (see OutsideXml). The framework's own reader is not used: its parser is not meant for outside text.
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);
} // namespace PluginState
