#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KestrovaAudioProcessor;

// The host state block: the parameter tree's XML with a trailing "TapStates" element, inside the
// framework's binary envelope.
namespace PluginState
{
inline constexpr const char* tapStatesTag = "TapStates";
inline constexpr const char* paramTag = "PARAM";

void save (KestrovaAudioProcessor& processor, juce::MemoryBlock& destData);

// Restores what it can read; a block it cannot read changes nothing.
void restore (KestrovaAudioProcessor& processor, const void* data, int sizeInBytes);

// The document inside a block, or nothing when the envelope is broken or its text does not parse
// (see OutsideXml). The framework's own reader is not used: its parser is not meant for outside text.
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);
} // namespace PluginState
