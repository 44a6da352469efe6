#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 30 host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

// Feedback and Echo Send show as a percentage ("130.0%") and read back the number at the start of a text.
juce::String percentToText (float value, int maximumLength);
float percentFromText (const juce::String& text);

// Duck Key shows what the ducker listens to, "Input" or "Key", and reads those words back as well as
// the usual switch words and numbers.
juce::String duckKeyToText (bool listensToKey, int maximumLength);
bool duckKeyFromText (const juce::String& text);
