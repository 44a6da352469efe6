#include "Dsp/EchoEngine.h"

#include "Dsp/LoopLimiter.h"

#include <algorithm>
#include <cmath>

namespace
{
// NaN or infinity from a misbehaving source upstream would otherwise circulate in the delay lines and
// reverb tanks for ever (and turn the duck follower into NaN); it is heard as silence instead.
void replaceNonFiniteBySilence (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            samples[k] = std::isfinite (samples[k]) ? samples[k] : 0.0f;
    }
}
} // namespace

EchoEngine::EchoEngine()
{
    normalReverb.setEnabled (true);
}

void EchoEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRateHz = spec.sampleRate;
    delayBufferLength = static_cast<int> (std::ceil (2.05 * sampleRateHz));

    for (auto& line : delayLines)
        line.setMaximumDelayInSamples (delayBufferLength);

    feedbackLoop.prepare (sampleRateHz);
    wowFlutter.prepare (sampleRateHz);
    reverseGrains.prepare (sampleRateHz);
    mainDelay.prepare (sampleRateHz);
    meters.prepare (sampleRateHz);

    normalReverb.prepare (spec);
    normalReverb.reset();
    springReverb.prepare (sampleRateHz);

    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto maxBlock = static_cast<int> (spec.maximumBlockSize);
    wetBuffer.setSize (numChannels, maxBlock);
    reverbBuffer.setSize (numChannels, maxBlock);

    for (auto* smoother : { &outputGainSmoother, &dryWetSmoother, &reverbMixSmoother, &springMixSmoother })
        smoother->reset (sampleRateHz, 0.02);
    ducker.prepare (sampleRateHz);
}

void EchoEngine::process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings,
                          const TapSettingsSet& taps) noexcept
{
    if (!isPrepared())
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numProcessed = std::min (numChannels, 2);

    replaceNonFiniteBySilence (buffer);
    applySettings (settings, taps);
    if (numChannels == 0)
        return;

    // Grows only for a block longer than any before; otherwise the memory is reused.
    wetBuffer.setSize (numChannels, numSamples, false, false, true);
    reverbBuffer.setSize (numChannels, numSamples, false, false, true);

    multiTap.clearPeaks();
    const auto wetPeak = freezeOn ? runFrozen (numProcessed, numSamples) : runLoop (buffer, numProcessed, numSamples);
    for (int c = numProcessed; c < numChannels; ++c)
        wetBuffer.clear (c, 0, numSamples);

    meters.update (multiTap.peaks, wetPeak, numSamples);

    runReverb (settings.reverbOn, settings.springMode);
    runOutputStage (buffer, settings.springMode, settings.reverbOn);
}

void EchoEngine::applySettings (const EngineSettings& s, const TapSettingsSet& taps) noexcept
{
    // Limited before narrowing to float, so that no time, however large, overflows.
    const auto target = std::clamp (static_cast<double> (s.delayTimeMs) * 0.001 * sampleRateHz, 0.0,
                                    static_cast<double> (delayBufferLength - 1));
    mainDelay.setTarget (static_cast<float> (target), s.timeMode, s.glideMs);

    feedbackLoop.setSettings ({ s.feedback, s.toneHz, s.filterType, s.drive, s.pingPong, s.toneOn });

    wowFlutter.setAmount (s.characterOn ? std::clamp (s.wowFlutterAmount, 0.0f, 1.0f) : 0.0f);
    reverseOn = s.characterOn && s.reverseEnabled;
    freezeOn = s.characterOn && s.freeze;
    duckAmount = s.characterOn ? s.duckAmount : 0.0f;

    multiTap.update (taps, sampleRateHz, delayBufferLength);

    juce::dsp::Reverb::Parameters reverbParameters;
    reverbParameters.roomSize = s.reverbSize;
    reverbParameters.damping = s.reverbDamp;
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
    normalReverb.setParameters (reverbParameters);
    springReverb.setSettings (s.springCount, s.springTension);

    dryWetSmoother.setTargetValue (s.dryWet);
    reverbMixSmoother.setTargetValue (s.reverbMix);
    springMixSmoother.setTargetValue (s.springMix);
    outputGainSmoother.setTargetValue (s.outputGain);
}

float EchoEngine::runLoop (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    const auto maxDelay = static_cast<float> (delayBufferLength - 1);
    const auto wowIsSilent = wowFlutter.isSilent();
    const auto crossFeed = feedbackLoop.isPingPongOn() && numChannels == 2;

    const float* in[2] = { input.getReadPointer (0), input.getReadPointer (numChannels - 1) };
    float* wet[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (numChannels - 1) };
    auto wetPeak = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        auto offset = 0.0f;
        if (wowIsSilent)
            wowFlutter.advancePhases();
        else
            offset = wowFlutter.nextOffset();

        const auto fb = feedbackLoop.nextFeedbackGain();
        const auto m = feedbackLoop.nextToneMix();

        float delayed[2], feedback[2], wetSample[2];
        mainDelay.read (delayLines, numChannels, offset, maxDelay, delayed);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto tapSum = multiTap.read (delayLines[(size_t)c], c, numChannels);
            auto z = feedbackLoop.tone (c, delayed[c], m);
            if (reverseOn)
                z = reverseGrains.process (c, z);
            feedback[c] = fb * feedbackLoop.drive (z, m);

            // In reverse mode the grain is the echo; the taps are still read so their meters move.
            wetSample[c] = reverseOn ? z : delayed[c] + tapSum;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const auto source = crossFeed ? 1 - c : c;
            delayLines[(size_t)c].pushSample (LoopLimiter::limit (in[c][k] + feedback[source]));
            wet[c][k] = wetSample[c];
            wetPeak = std::max (wetPeak, std::abs (wetSample[c]));
        }
    }

    // Tap reads leave their delay on the line; freeze loops at the last one read.
    if (numSamples > 0 && multiTap.anyEnabled())
        for (int c = 0; c < numChannels; ++c)
            delayLines[(size_t)c].setDelay (multiTap.lastEnabledDelay());

    return wetPeak;
}

float EchoEngine::runFrozen (int numChannels, int numSamples) noexcept
{
    auto wetPeak = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& line = delayLines[(size_t)c];
        auto* wet = wetBuffer.getWritePointer (c);
        for (int k = 0; k < numSamples; ++k)
        {
            const auto v = line.popSample();
            line.pushSample (LoopLimiter::limit (v));
            wet[k] = v;
            wetPeak = std::max (wetPeak, std::abs (v));
        }
    }
    return wetPeak;
}

void EchoEngine::runReverb (bool reverbOn, bool springMode) noexcept
{
    // With the section off the output stage reads the echo itself, which is what a copy would hold.
    if (!reverbOn)
        return;

    reverbBuffer.makeCopyOf (wetBuffer, true);

    if (springMode)
    {
        springReverb.process (reverbBuffer);
    }
    else
    {
        juce::dsp::AudioBlock<float> block (reverbBuffer);
        normalReverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void EchoEngine::runOutputStage (juce::AudioBuffer<float>& buffer, bool springMode, bool reverbOn) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto& mixSmoother = springMode ? springMixSmoother : reverbMixSmoother;
    const auto& reverbSource = reverbOn ? reverbBuffer : wetBuffer;

    auto* const* io = buffer.getArrayOfWritePointers();
    const auto* const* wet = wetBuffer.getArrayOfReadPointers();
    const auto* const* reverb = reverbSource.getArrayOfReadPointers();

    for (int k = 0; k < numSamples; ++k)
    {
        const auto h = mixSmoother.getNextValue();
        const auto g = dryWetSmoother.getNextValue();
        const auto G = outputGainSmoother.getNextValue();

        auto inputPeak = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            inputPeak = std::max (inputPeak, std::abs (io[c][k]));
        const auto u = ducker.process (inputPeak, duckAmount);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto x = io[c][k];
            const auto w = wet[c][k];
            const auto v = reverb[c][k];
            io[c][k] = (x + g * (u * (w + h * (v - w)) - x)) * G;
        }
    }
}
