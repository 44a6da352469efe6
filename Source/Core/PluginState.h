#pragma once

#include "Core/LiveSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

class CompareSlots;
class EditHistory;
class MidiLearn;

// The host state block: the parameter tree's XML with a trailing "TapStates" element, inside the
// framework's binary envelope. The A/B slot kept aside travels in it too (see CompareSlots), and the
// instance's controller map as a "MidiMap" element (see MidiMap), which no A/B slot or preset holds.
namespace PluginState
{
inline constexpr const char* tapStatesTag = "TapStates";
inline constexpr const char* paramTag = "PARAM";

void save (const LiveSettings& settings, const CompareSlots& slots, juce::MemoryBlock& destData,
           const MidiLearn* midi = nullptr);

// Restores what it can read; a block it cannot read changes nothing. The edit history is cleared,
// since its steps were made on settings that are gone. A block without a controller map leaves the
// map as it is; a garbled one loads as none.
void restore (const LiveSettings& settings, CompareSlots& slots, EditHistory& history, const void* data,
              int sizeInBytes, MidiLearn* midi = nullptr);

// The document inside a block, or nothing when the envelope is broken or its text does not parse
// (see OutsideXml). The framework's own reader is not used: its parser is not meant for outside text.
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);
} // namespace PluginState
