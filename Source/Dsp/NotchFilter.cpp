#include "Dsp/NotchFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

BiquadCoefficients makeLoopNotchCoefficients (float toneCutoffHz, double sampleRate) noexcept
{
    const auto f0 = toneCutoffHz < 20.0f ? 20.0f : std::min (toneCutoffHz, 0.45f * static_cast<float> (sampleRate));
    const auto designRate = std::max (sampleRate, 1000.0);

    // b0, b1, b2, a0, a1, a2 with a0 = 1, so the framework's normalisation leaves them unchanged.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeNotch (designRate, f0, 1.0f);
    const auto a0Inverse = 1.0f / raw[3];
    return { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse, raw[5] * a0Inverse };
}
