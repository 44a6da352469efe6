#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Tape-style wobble of the main read delay: a 0.65 Hz wow and a 7.5 Hz flutter sine, shared by both
// channels, scaled by the smoothed amount. The oscillators run on while the amount is 0.
class WowFlutter
{
public:
    void prepare (double sampleRate);
    void setAmount (float amount) noexcept { wowSmoother.setTargetValue (amount); } // once per block

    // True when the amount is 0 and stays 0 for the whole block: the offset is then exactly 0.
    bool isSilent() const noexcept { return !wowSmoother.isSmoothing() && wowSmoother.getTargetValue() == 0.0f; }

    // Advances the oscillators by one sample and returns the read-delay offset in samples.
    float nextOffset() noexcept
    {
        advancePhases();
        const auto a = wowSmoother.getNextValue();
        const auto ms =
            (0.6f * static_cast<float> (std::sin (flutterPhase)) + 3.5f * static_cast<float> (std::sin (wowPhase))) * a;
        return static_cast<float> (ms * 0.001 * sampleRate);
    }

    void advancePhases() noexcept
    {
        wowPhase += wowPhaseIncrement;
        flutterPhase += flutterPhaseIncrement;
        if (wowPhase > twoPi)
            wowPhase -= twoPi;
        if (flutterPhase > twoPi)
            flutterPhase -= twoPi;
    }

    juce::SmoothedValue<float> wowSmoother;
    double wowPhase = 0.0, flutterPhase = 0.0;
    double wowPhaseIncrement = 0.0, flutterPhaseIncrement = 0.0;

private:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    double sampleRate = 44100.0;
};
