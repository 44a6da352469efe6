#pragma once

#include <array>
#include <cstddef>

// The framework's dsp::StateVariableTPTFilter (12 dB/octave low, band or high pass in a
// topology-preserving structure) for two channels: one set of coefficients from the same
// double-precision arithmetic, a state per channel, and the same per-sample steps, bit for bit. The
// framework defines its per-sample step out of line; this one is inline so the feedback loop can run
// it without a call per sample.
class StateVariableFilter
{
public:
    enum class Type
    {
        lowpass,
        bandpass,
        highpass
    };

    void prepare (double sampleRate);
    void reset() noexcept
    {
        s1 = { 0.0f, 0.0f };
        s2 = { 0.0f, 0.0f };
    }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void setCutoffFrequency (float frequencyHz) noexcept;
    void setResonance (float newResonance) noexcept;

    float processSample (int channel, float input) noexcept
    {
        auto& ls1 = s1[(size_t)channel];
        auto& ls2 = s2[(size_t)channel];
        const auto yHP = h * (input - ls1 * (g + R2) - ls2);
        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        switch (type)
        {
            case Type::bandpass: return yBP;
            case Type::highpass: return yHP;
            case Type::lowpass:
            default: return yLP;
        }
    }

private:
    void update() noexcept;

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::array<float, 2> s1{}, s2{};
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffFrequency = 1000.0f;
    float resonance = 0.70710678f;
};
