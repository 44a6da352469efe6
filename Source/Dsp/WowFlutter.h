#pragma once

#include "Dsp/Vector/Lanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

// Tape-style wobble of the main read delay: a 0.65 Hz wow and a 7.5 Hz flutter sine, shared by both
// channels, scaled by the smoothed amount. The oscillators run on while the amount is 0.
class WowFlutter
{
public:
    void prepare (double sampleRate);
    void setAmount (float amount) noexcept { wowSmoother.setTargetValue (amount); } // once per block

    // Each oscillator's swing of the read delay at full amount, in ms.
    static constexpr double flutterDepthMs = 0.6, wowDepthMs = 3.5;

    // The largest offset, in samples, that the amount, where it is and where it is going, can give.
    float deepestOffset() const noexcept
    {
        const auto deepestAmount = std::max (wowSmoother.getCurrentValue(), wowSmoother.getTargetValue());
        return static_cast<float> ((flutterDepthMs + wowDepthMs) * deepestAmount * 0.001 * sampleRate);
    }

    // True when the amount is 0 and stays 0 for the whole block: the offset is then exactly 0.
    bool isSilent() const noexcept { return !wowSmoother.isSmoothing() && wowSmoother.getTargetValue() == 0.0f; }

    // The read-delay offsets in samples of the next count samples. The oscillators and the amount
    // advance first, sample by sample; the sines, which do not depend on one another, follow in a
    // pass of their own, where the processor works on several samples at once instead of waiting
    // for each sine's long chain of operations.
    template <std::size_t maxCount> void nextOffsets (float* out, int count) noexcept
    {
        double wowPhases[maxCount], flutterPhases[maxCount];
        float amounts[maxCount];
        for (int j = 0; j < count; ++j)
        {
            advancePhases();
            wowPhases[j] = wowPhase;
            flutterPhases[j] = flutterPhase;
            amounts[j] = wowSmoother.getNextValue();
        }
        constexpr auto flutterDepth = static_cast<float> (flutterDepthMs), wowDepth = static_cast<float> (wowDepthMs);
        double flutterSines[maxCount], wowSines[maxCount];
        for (int j = 0; j < count; ++j)
        {
            // Both oscillators of a sample in one pair of SIMD lanes; each lane computes exactly what
            // the scalar form does.
            const auto sines = sine (Vector::DoublePair{ flutterPhases[j], wowPhases[j] });
            flutterSines[j] = sines[0];
            wowSines[j] = sines[1];
        }
        for (int j = 0; j < count; ++j)
        {
            const auto ms =
                (flutterDepth * static_cast<float> (flutterSines[j]) + wowDepth * static_cast<float> (wowSines[j])) *
                amounts[j];
            out[j] = static_cast<float> (ms * 0.001 * sampleRate);
        }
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

    // sin (phase) for a phase in 0 .. 2 pi, within a unit or two in the last place of a double, so
    // that as a float it is the library's value (over 80 million phases of both oscillators at
    // several rates, 22 floats differed, by one unit in their last place). The library's sin handles
    // any argument and costs more than the rest of the per-sample loop; these phases never leave one
    // period. The folds into -pi/2 .. pi/2 take pi in two parts, so values near a zero crossing keep
    // their relative precision.
    // T is double or a vector of doubles.
    template <typename T> static T sine (T phase) noexcept
    {
        constexpr double pi = juce::MathConstants<double>::pi;
        constexpr double piLow = 1.2246467991473532e-16; // pi - (double) pi
        // Every candidate is worked out and one selected, as lanes of a vector must.
        const auto wrapped = (phase - twoPi) - 2.0 * piLow;
        const auto centred = phase > pi ? wrapped : phase; // -pi .. pi
        const auto foldedUp = (pi - centred) + piLow;
        const auto foldedDown = (-pi - centred) - piLow;
        const auto x = centred > 0.5 * pi ? foldedUp : (centred < -0.5 * pi ? foldedDown : centred);

        // The Taylor series to x^21: the first term left out is below 1e-18 for |x| <= pi / 2.
        const auto y = x * x;
        T p = T{} + 1.0 / 51090942171709440000.0; // 1 / 21!
        p = p * y - 1.0 / 121645100408832000.0;   // 1 / 19!
        p = p * y + 1.0 / 355687428096000.0;      // 1 / 17!
        p = p * y - 1.0 / 1307674368000.0;        // 1 / 15!
        p = p * y + 1.0 / 6227020800.0;           // 1 / 13!
        p = p * y - 1.0 / 39916800.0;             // 1 / 11!
        p = p * y + 1.0 / 362880.0;               // 1 / 9!
        p = p * y - 1.0 / 5040.0;                 // 1 / 7!
        p = p * y + 1.0 / 120.0;                  // 1 / 5!
        p = p * y - 1.0 / 6.0;                    // 1 / 3!
        return x + x * (y * p);
    }

private:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    double sampleRate = 44100.0;
};
