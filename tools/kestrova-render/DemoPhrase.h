#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short deterministic phrase made in code: two bars at 120 BPM of a kick-like thump, a rim
// click and an off-beat chord stab, stereo. It gives the echo something to repeat without
// shipping an audio file.
namespace DemoPhrase
{
inline constexpr double sampleRate = 48000.0;
inline constexpr double bpm = 120.0;

juce::AudioBuffer<float> generate();
} // namespace DemoPhrase
