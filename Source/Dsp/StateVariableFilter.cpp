/*
 * Turns cutoff, resonance and sample rate into the coefficients that the per-sample step reads.
 * Each setter recomputes them all, so a change costs one tangent.
 */
#include "Dsp/StateVariableFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

void StateVariableFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
    update();
}

void StateVariableFilter::setCutoffFrequency (float frequencyHz) noexcept
{
    cutoffFrequency = frequencyHz;
    update();
}

void StateVariableFilter::setResonance (float newResonance) noexcept
{
    resonance = newResonance;
    update();
}

void StateVariableFilter::copyCoefficientsFrom (const StateVariableFilter& other) noexcept
{
    g = other.g;
    h = other.h;
    R2 = other.R2;
    sampleRate = other.sampleRate;
    cutoffFrequency = other.cutoffFrequency;
    resonance = other.resonance;
}

void StateVariableFilter::update() noexcept
{
    // At 1000 Hz and 48000 Hz g is about 0.0655; it grows without bound towards half the sample
    // rate.
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
    R2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
}
