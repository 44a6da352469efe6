#pragma once

// One channel of the framework's dsp::StateVariableTPTFilter (12 dB/octave low, band or high pass in a
// topology-preserving structure): the same coefficients from the same double-precision arithmetic and
// the same per-sample steps, bit for bit. The framework defines its per-sample step out of line; this
// one is inline so the feedback loop can run it without a call per sample.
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
    void reset() noexcept { s1 = s2 = 0.0f; }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void setCutoffFrequency (float frequencyHz) noexcept;
    void setResonance (float newResonance) noexcept;

    // Copies the coefficients of a filter set up the same way, without computing them again.
    void copyCoefficientsFrom (const StateVariableFilter& other) noexcept;

    float processSample (float input) noexcept
    {
        const auto yHP = h * (input - s1 * (g + R2) - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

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
    float s1 = 0.0f, s2 = 0.0f;
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffFrequency = 1000.0f;
    float resonance = 0.70710678f;
};
