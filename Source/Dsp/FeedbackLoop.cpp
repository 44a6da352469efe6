#include "Dsp/FeedbackLoop.h"

#include <algorithm>

FeedbackLoop::FeedbackLoop()
{
    for (auto& f : toneFilters)
        f.setResonance (0.5f);
}

void FeedbackLoop::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (size_t c = 0; c < toneFilters.size(); ++c)
    {
        toneFilters[c].prepare (sampleRate);
        toneFilters[c].setType (StateVariableFilter::Type::lowpass);
        toneFilters[c].setResonance (0.5f);
        notchFilters[c].reset();
    }
    setToneFilterCutoff();
    notchCoefficients = makeLoopNotchCoefficients (toneCutoffHz, sampleRate);

    feedbackSmoother.reset (sampleRate, 0.02);
    toneMixSmoother.reset (sampleRate, 0.02);
    toneMixSmoother.setCurrentAndTargetValue (1.0f);
}

void FeedbackLoop::setSettings (const FeedbackSettings& s) noexcept
{
    feedbackSmoother.setTargetValue (s.feedback);

    toneCutoffHz = s.toneHz;
    setToneFilterCutoff();
    notchCoefficients = makeLoopNotchCoefficients (toneCutoffHz, sampleRate);

    driveAmount = s.drive;
    driveK = 1.0f + 4.0f * driveAmount * driveAmount;
    tanhOfDriveK = std::tanh (driveK);
    pingPongOn = s.pingPong;

    filterTypeIndex = std::clamp (s.filterType, 0, notchType);
    if (filterTypeIndex != notchType)
    {
        // The parameter's order (low, high, band) differs from the filter's own (low, band, high).
        static constexpr StateVariableFilter::Type types[] = { StateVariableFilter::Type::lowpass,
                                                               StateVariableFilter::Type::highpass,
                                                               StateVariableFilter::Type::bandpass };
        for (auto& f : toneFilters)
            f.setType (types[filterTypeIndex]);
    }

    toneMixSmoother.setTargetValue (s.toneOn ? 1.0f : 0.0f);
}

void FeedbackLoop::setToneFilterCutoff() noexcept
{
    // The filter turns unstable at and above half the sample rate, which the tone range (up to 8 kHz)
    // only reaches when the host runs below 16 kHz; there it is held at the notch's own limit.
    const auto cutoff = std::min (toneCutoffHz, 0.45f * static_cast<float> (sampleRate));
    toneFilters[0].setCutoffFrequency (cutoff);
    toneFilters[1].copyCoefficientsFrom (toneFilters[0]);
}
