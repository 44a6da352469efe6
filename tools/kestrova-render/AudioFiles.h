#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

struct LoadedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

// Reads a WAV, AIFF or FLAC file; on failure error names the problem.
std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error);

// Checks that the output's extension names a format we write, with that sample format.
bool canWriteAudioFile (const juce::File& file, int bits, bool floatingPoint, juce::String& error);

// Writes through a temporary file next to the target that is renamed into place, so a failed or
// interrupted write never leaves a partial file behind.
bool writeAudioFileAtomically (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                               int bits, juce::String& error);
