#pragma once

#include "Dsp/DriveCurve.h"
#include "Dsp/EngineSettings.h"
#include "Dsp/NotchFilter.h"
#include "Dsp/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

// What the loop does to the delayed sample before it is written back: the tone filter and the drive,
// which the tone section switch crossfades out together, and the feedback gain. The reverse grain,
// when on, sits between the tone filter and the drive, so the two halves are separate calls.
class FeedbackLoop
{
public:
    FeedbackLoop();

    void prepare (double sampleRate);
    void setSettings (const EngineSettings& settings) noexcept; // once per block: its loop section

    // The next count feedback gains and tone mixes, as their smoothers give them one by one (a
    // smoother that is not moving gives its target).
    void nextGainsAndMixes (float* gains, float* mixes, int count) noexcept
    {
        fillFrom (feedbackSmoother, gains, count);
        fillFrom (toneMixSmoother, mixes, count);
    }

    // The filtered sample crossfaded with the dry delayed one by the tone mix m.
    float tone (int channel, float delayed, float m) noexcept
    {
        const auto y = filterTypeIndex == notchType
                           ? notchFilters[(size_t)channel].processSample (notchCoefficients, delayed)
                           : toneFilters.processSample (channel, delayed);
        return delayed + m * (y - delayed);
    }

    // The drive curve tanh (k z) / tanh (k) for a run of samples of one channel, blended in by the drive
    // amount and each sample's tone mix. With no drive the blend adds exactly zero, so the curve is not
    // evaluated at all.
    void drive (const float* z, const float* m, float* q, int numSamples) const noexcept
    {
        if (driveAmount == 0.0f)
            std::copy (z, z + numSamples, q);
        else
            Vector::Forms<DriveCurve::Blend>::chosen() (z, m, q, numSamples, driveK, tanhOfDriveK, driveAmount);
    }

    bool isPingPongOn() const noexcept { return pingPongOn; }

    // Members read by the processing frame and by tests.
    juce::SmoothedValue<float> feedbackSmoother;
    StateVariableFilter toneFilters; // one coefficient set, a state per channel
    std::array<NotchFilter, 2> notchFilters;
    BiquadCoefficients notchCoefficients{ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float toneCutoffHz = 2000.0f;
    int filterTypeIndex = 0;
    float driveAmount = 0.0f;
    bool pingPongOn = false;
    juce::SmoothedValue<float> toneMixSmoother{ 1.0f };

private:
    static constexpr int notchType = 3;

    static void fillFrom (juce::SmoothedValue<float>& smoother, float* values, int count) noexcept
    {
        if (smoother.isSmoothing())
            for (int j = 0; j < count; ++j)
                values[j] = smoother.getNextValue();
        else
            std::fill (values, values + count, smoother.getTargetValue());
    }

    void setToneFilterCutoff() noexcept;

    double sampleRate = 44100.0;
    float coefficientsCutoffHz = -1.0f; // the cutoff the filters' coefficients were made for; none yet
    float driveK = 1.0f, tanhOfDriveK = std::tanh (1.0f);
};
