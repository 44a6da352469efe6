#pragma once

#include "Dsp/NotchFilter.h"
#include "Dsp/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

struct FeedbackSettings
{
    float feedback = 0.5f;
    float toneHz = 2000.0f;
    int filterType = 0; // 0 low pass, 1 high pass, 2 band pass, 3 notch
    float drive = 0.2f;
    bool pingPong = false;
    bool toneOn = true;
};

// What the loop does to the delayed sample before it is written back: the tone filter, the drive and
// the feedback gain, each crossfaded out by the tone section switch. The reverse grain, when on, sits
// between the tone filter and the drive, so the two halves are separate calls.
class FeedbackLoop
{
public:
    FeedbackLoop();

    void prepare (double sampleRate);
    void setSettings (const FeedbackSettings& settings) noexcept; // once per block

    float nextFeedbackGain() noexcept { return feedbackSmoother.getNextValue(); }
    float nextToneMix() noexcept { return toneMixSmoother.getNextValue(); }

    // The filtered sample crossfaded with the dry delayed one by the tone mix m.
    float tone (int channel, float delayed, float m) noexcept
    {
        const auto y = filterTypeIndex == notchType
                           ? notchFilters[(size_t)channel].processSample (notchCoefficients, delayed)
                           : toneFilters[(size_t)channel].processSample (delayed);
        return delayed + m * (y - delayed);
    }

    // The drive curve tanh (k z) / tanh (k), blended in by the drive amount and the tone mix. With no
    // drive the blend adds exactly zero, so the curve is not evaluated at all.
    float drive (float z, float m) const noexcept
    {
        if (driveAmount == 0.0f)
            return z;

        const auto s = std::tanh (driveK * z) / tanhOfDriveK;
        return z + m * driveAmount * (s - z);
    }

    bool isPingPongOn() const noexcept { return pingPongOn; }

    // Members read by the processing frame and by tests.
    juce::SmoothedValue<float> feedbackSmoother;
    std::array<StateVariableFilter, 2> toneFilters;
    std::array<NotchFilter, 2> notchFilters;
    BiquadCoefficients notchCoefficients{ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float toneCutoffHz = 2000.0f;
    int filterTypeIndex = 0;
    float driveAmount = 0.0f;
    bool pingPongOn = false;
    juce::SmoothedValue<float> toneMixSmoother{ 1.0f };

private:
    static constexpr int notchType = 3;

    void setToneFilterCutoff() noexcept;

    double sampleRate = 44100.0;
    float driveK = 1.0f, tanhOfDriveK = std::tanh (1.0f);
};
