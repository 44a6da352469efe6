#pragma once

#include <array>
#include <cstddef>

// Biquad coefficients, normalised so that a0 = 1: b0, b1, b2, a1, a2.
using BiquadCoefficients = std::array<float, 5>;

// The in-loop notch: the framework's notch design (Q = 1) with the frequency limited to 20 Hz .. 0.45 of
// the sample rate and the design rate to at least 1000 Hz. Computed in place, so nothing is allocated.
BiquadCoefficients makeLoopNotchCoefficients (float toneCutoffHz, double sampleRate) noexcept;

// One channel of the framework's dsp::IIR::Filter for a second-order section (transposed direct form
// II), with its per-sample arithmetic in the same order, reading coefficients shared with the other
// channel.
class NotchFilter
{
public:
    void reset() noexcept { state = { 0.0f, 0.0f }; }

    float processSample (const BiquadCoefficients& c, float sample) noexcept
    {
        const auto output = (c[0] * sample) + state[0];
        state[0] = (c[1] * sample) - (c[3] * output) + state[1];
        state[1] = (c[2] * sample) - (c[4] * output);
        return output;
    }

private:
    std::array<float, 2> state{};
};
