#pragma once

#include "Dsp/SettingsCooking.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Reads the audio parameters' plain values through the tree's atomics, looked up once at construction
// so the audio thread never searches by ID, and tells the audio thread whether any of them moved since
// it last looked, so that a block in which none did reads and cooks nothing.
class ParameterReader : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ParameterReader (juce::AudioProcessorValueTreeState& parameters);
    ~ParameterReader() override;

    // Every audio parameter's current plain value.
    RawParameterValues read() const noexcept;

    // True at the first call and whenever an audio parameter changed since the last call that returned
    // true. A read() after it returns true sees at least the values that made it true. Audio thread.
    bool changedSinceLastCheck() noexcept;

    // The raw value a parameter is read into, or nullptr for one the engine does not use.
    static float RawParameterValues::*fieldFor (const juce::String& parameterID) noexcept;

private:
    // Any thread (the host's, the message thread, the audio thread): counts the change, without
    // locking or allocating. The tree calls it after storing the new value in the atomic read() reads.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    struct Binding
    {
        const std::atomic<float>* source;
        float RawParameterValues::*field;
    };

    static constexpr int numAudioParameters = 29; // every parameter but the tap editor's sync lock

    juce::AudioProcessorValueTreeState& tree;
    std::array<Binding, numAudioParameters> bindings{};
    std::atomic<juce::uint32> changeCount{ 0 };
    juce::uint32 checkedCount = 0;
    bool checkedOnce = false;
};
