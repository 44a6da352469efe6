#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// Runs a processor over a whole buffer in host-sized blocks, with a play head that reports a fixed
// tempo, and appends the echo's tail.
struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    std::optional<double> tailSeconds; // fixed tail; empty: until silent for a second
    std::function<void (double fractionDone)> progress;
};

struct OfflineRenderResult
{
    juce::AudioBuffer<float> output;
    float peak = 0.0f;
    float rms = 0.0f;
};

// Below this level (-90 dBFS) the tail counts as silent; a second of it ends the automatic tail.
inline constexpr float silenceThreshold = 3.1622776e-5f;
inline constexpr double silenceSecondsToEnd = 1.0;
inline constexpr double maximumAutomaticTailSeconds = 30.0;

// The processor must already have the input's channel layout; it is prepared here.
OfflineRenderResult renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                   const OfflineRenderSettings& settings);

// Switches the processor to mono-in/mono-out or stereo-in/stereo-out; false for other counts.
bool useChannelLayout (juce::AudioProcessor& processor, int numChannels);
