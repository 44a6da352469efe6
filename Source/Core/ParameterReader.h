#pragma once

#include "Dsp/SettingsCooking.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Reads every audio parameter's plain value once per block through the tree's atomics, looked up once
// at construction so the audio thread never searches by ID.
class ParameterReader
{
public:
    explicit ParameterReader (juce::AudioProcessorValueTreeState& parameters);

    RawParameterValues read() const noexcept;

private:
    struct Binding
    {
        const std::atomic<float>* source;
        float RawParameterValues::*field;
    };

    std::vector<Binding> bindings;
};
