#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 28 host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

// Feedback shows as a percentage ("130.0%") and reads back the number at the start of a text.
juce::String feedbackToText (float value, int maximumLength);
float feedbackFromText (const juce::String& text);

// Duck Key shows what the ducker listens to, "Input" or "Key", and reads those words back as well as
// the usual switch words and numbers.
juce::String duckKeyToText (bool listensToKey, int maximumLength);
bool duckKeyFromText (const juce::String& text);
