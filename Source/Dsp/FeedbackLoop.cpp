#include "Dsp/FeedbackLoop.h"

#include <algorithm>

FeedbackLoop::FeedbackLoop()
{
    toneFilters.setResonance (0.5f);
}

void FeedbackLoop::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    toneFilters.prepare (sampleRate);
    toneFilters.setType (StateVariableFilter::Type::lowpass);
    toneFilters.setResonance (0.5f);
    for (auto& notch : notchFilters)
        notch.reset();
    setToneFilterCutoff();
    notchCoefficients = makeLoopNotchCoefficients (toneCutoffHz, sampleRate);
    coefficientsCutoffHz = toneCutoffHz;

    feedbackSmoother.reset (sampleRate, 0.02);
    toneMixSmoother.reset (sampleRate, 0.02);
    toneMixSmoother.setCurrentAndTargetValue (1.0f);
}

void FeedbackLoop::setSettings (const EngineSettings& s) noexcept
{
    feedbackSmoother.setTargetValue (s.feedback);

    // Both filters' coefficients depend on the cutoff and the sample rate only, and the drive curve on
    // the drive only: worked out again when they change, not every block (the tangents and tanh cost
    // more than the rest of the block's settings together).
    toneCutoffHz = s.toneHz;
    if (!(toneCutoffHz == coefficientsCutoffHz))
    {
        setToneFilterCutoff();
        notchCoefficients = makeLoopNotchCoefficients (toneCutoffHz, sampleRate);
        coefficientsCutoffHz = toneCutoffHz;
    }

    if (!(s.drive == driveAmount))
    {
        driveAmount = s.drive;
        driveK = DriveCurve::steepness (driveAmount);
        tanhOfDriveK = std::tanh (driveK);
    }
    pingPongOn = s.pingPong;

    filterTypeIndex = std::clamp (s.filterType, 0, notchType);
    if (filterTypeIndex != notchType)
    {
        // The parameter's order (low, high, band) differs from the filter's own (low, band, high).
        static constexpr StateVariableFilter::Type types[] = { StateVariableFilter::Type::lowpass,
                                                               StateVariableFilter::Type::highpass,
                                                               StateVariableFilter::Type::bandpass };
        toneFilters.setType (types[filterTypeIndex]);
    }

    toneMixSmoother.setTargetValue (s.toneOn ? 1.0f : 0.0f);
}

void FeedbackLoop::setToneFilterCutoff() noexcept
{
    // The filter turns unstable at and above half the sample rate, which the tone range (up to 8 kHz)
    // only reaches when the host runs below 16 kHz; there it is held at the notch's own limit.
    const auto cutoff = std::min (toneCutoffHz, 0.45f * static_cast<float> (sampleRate));
    toneFilters.setCutoffFrequency (cutoff);
}
