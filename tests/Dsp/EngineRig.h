#pragma once

#include "Dsp/EchoEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Settings that leave only the main echo at the output: fully wet, no reverb, no feedback, no
// character effects, and a delay that jumps straight to its time (no start-up glide).
EngineSettings echoOnlySettings (float delayMs = 500.0f);

TapSettingsSet noTaps();

juce::AudioBuffer<float> makeSilence (int numChannels, int numSamples);
juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position, float amplitude = 1.0f);
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, int seed);

// A signal that rises by `slope` per sample. Third-order interpolation reproduces a straight line, so
// the echo of this ramp tells the read delay of every sample: delay = k - output / slope.
juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples, float slope);

// Samples start .. start + length of a buffer, copied.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int length);

// An engine prepared for a sample rate and channel count, fed in fixed-size blocks.
struct EngineRig
{
    explicit EngineRig (double sampleRate = 44100.0, int numChannels = 2, int blockSize = 512);

    // Processes a copy of the input and returns the output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, const EngineSettings& settings,
                                  const TapSettingsSet& taps = noTaps());

    // The same with the ducker's key beside the input, block by block (a key of no channels: none fed).
    juce::AudioBuffer<float> runWithKey (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& key,
                                         const EngineSettings& settings, const TapSettingsSet& taps = noTaps());

    // Runs 0.1 s of silence so that every smoother has reached the settings' targets.
    void settle (const EngineSettings& settings, const TapSettingsSet& taps = noTaps());

    int samplesOf (double ms) const { return (int)(ms * 0.001 * sampleRate); }

    double sampleRate;
    int numChannels, blockSize;
    EchoEngine engine;
};

// The index of the largest magnitude in a channel from `start` on.
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start = 0);

bool allFinite (const juce::AudioBuffer<float>& buffer);
