#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 27 host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

// Feedback shows as a percentage ("130.0%") and reads back the number at the start of a text.
juce::String feedbackToText (float value, int maximumLength);
float feedbackFromText (const juce::String& text);
