#include "Dsp/EchoEngine.h"

#include "Dsp/FadeCurve.h"
#include "Dsp/LoopLimiter.h"
#include "Dsp/Vector/LargestMagnitude.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
// NaN or infinity from a misbehaving source upstream would otherwise circulate in the delay lines and
// reverb tanks for ever (and turn the duck follower into NaN); it is heard as silence instead.
void replaceNonFiniteBySilence (juce::AudioBuffer<float>& buffer) noexcept
{
    // A magnitude compare is false for NaN and for infinity alike, and unlike a call per sample it
    // runs several samples per instruction; the count is held locally for the same reason, since a
    // store into the samples could otherwise be taken to change the buffer's own size.
    const auto numSamples = buffer.getNumSamples();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int k = 0; k < numSamples; ++k)
            samples[k] = std::abs (samples[k]) <= std::numeric_limits<float>::max() ? samples[k] : 0.0f;
    }
}
} // namespace

EchoEngine::EchoEngine() = default;

void EchoEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRateHz = spec.sampleRate;
    delayBufferLength = static_cast<int> (std::ceil (lineSeconds * sampleRateHz));

    for (auto& line : delayLines)
        line.setMaximumDelayInSamples (delayBufferLength);

    feedbackLoop.prepare (sampleRateHz);
    wowFlutter.prepare (sampleRateHz);
    reverseGrains.prepare (sampleRateHz);
    mainDelay.prepare (sampleRateHz);
    meters.prepare (sampleRateHz);

    normalReverb.setSampleRate (sampleRateHz);
    normalReverb.reset();
    springReverb.prepare (sampleRateHz);

    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto maxBlock = static_cast<int> (spec.maximumBlockSize);
    wetBuffer.setSize (numChannels, maxBlock);
    reverbBuffer.setSize (numChannels, maxBlock);
    unheardReverb.setSize (numChannels, maxBlock);
    duckGainBuffer.setSize (1, maxBlock);

    for (auto* smoother : { &outputGainSmoother, &dryWetSmoother, &reverbMixSmoother, &springMixSmoother })
        smoother->reset (sampleRateHz, 0.02);
    // The switches' ramps start settled: after prepare there is nothing to fade from.
    for (auto* ramp : { &reverseShare, &roomInput, &frozenShare })
    {
        const auto target = ramp->getTargetValue();
        ramp->reset (sampleRateHz, 0.02);
        ramp->setCurrentAndTargetValue (target);
    }
    {
        const auto send = sendGain.getTargetValue();
        sendGain.reset (sampleRateHz, sendRampSeconds);
        sendGain.setCurrentAndTargetValue (send);
    }
    switchesKnown = false;
    ducker.prepare (sampleRateHz);

    // Delay targets, tunings and tap delays are in samples: worked out again for the new rate.
    settingsPending = true;
    tapsPending = true;
}

// Every member but the per-block working buffers, whose contents never outlive a block.
void EchoEngine::copyStateFrom (const EchoEngine& other) noexcept
{
    jassert (other.sampleRateHz == sampleRateHz && other.delayBufferLength == delayBufferLength);

    settings = other.settings;
    settingsPending = other.settingsPending;
    for (size_t c = 0; c < delayLines.size(); ++c)
        delayLines[c].copyStateFrom (other.delayLines[c]);
    mainDelay = other.mainDelay;
    feedbackLoop = other.feedbackLoop;
    wowFlutter = other.wowFlutter;
    reverseGrains = other.reverseGrains; // same slice sizes, so the buffers are copied into, not made
    reverseOn = other.reverseOn;
    reverseShare = other.reverseShare;
    frozenShare = other.frozenShare;
    loopedAt = other.loopedAt;
    loopedDelay = other.loopedDelay;
    freezeOn = other.freezeOn;
    duckAmount = other.duckAmount;
    ducker = other.ducker;
    multiTap = other.multiTap;
    tapSettings = other.tapSettings;
    tapsPending = other.tapsPending;
    meters = other.meters;
    normalReverb = other.normalReverb; // likewise
    springReverb.copyStateFrom (other.springReverb);
    roomInput = other.roomInput;
    switchesKnown = other.switchesKnown;
    outputGainSmoother = other.outputGainSmoother;
    dryWetSmoother = other.dryWetSmoother;
    reverbMixSmoother = other.reverbMixSmoother;
    springMixSmoother = other.springMixSmoother;
    sendGain = other.sendGain;
}

void EchoEngine::setTaps (const TapSettingsSet& newTaps) noexcept
{
    tapSettings = newTaps;
    tapsPending = true;
}

void EchoEngine::setSettings (const EngineSettings& newSettings) noexcept
{
    settings = newSettings;
    settingsPending = true;
}

void EchoEngine::process (juce::AudioBuffer<float>& buffer, const float* const* keyChannels, int numKeyChannels,
                          const EchoBlend* blend) noexcept
{
    if (!isPrepared())
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numProcessed = std::min (numChannels, 2);

    replaceNonFiniteBySilence (buffer);
    // Applying settings that did not change would change nothing: every setter below only sets
    // targets, coefficients and tunings from its arguments, or starts a glide on a change.
    if (settingsPending)
    {
        applySettings();
        settingsPending = false;
    }
    if (tapsPending)
    {
        multiTap.update (tapSettings, sampleRateHz, delayBufferLength);
        tapsPending = false;
    }
    if (numChannels == 0)
        return;

    // Grows only for a block longer than any before; otherwise the memory is reused.
    wetBuffer.setSize (numChannels, numSamples, false, false, true);
    reverbBuffer.setSize (numChannels, numSamples, false, false, true);
    duckGainBuffer.setSize (1, numSamples, false, false, true);

    // The ducking follower depends on the input alone. Its recursion is a chain of dependent
    // operations at every sample, so it runs inside the per-sample loop, whose own chains (the tone
    // filters') leave room for it, rather than holding up the output stage; when the loop does not
    // see every channel of the input (more than two, or frozen) the output stage runs it. Listening
    // to the key, it runs first, on the key alone.
    const auto keyed = duckOnKey;
    const auto runsFrozen = freezeOn && !frozenShare.isSmoothing();
    const auto loopRunsDucker = !keyed && !runsFrozen && numChannels <= 2;
    auto* duckGains = keyed || loopRunsDucker ? duckGainBuffer.getWritePointer (0) : nullptr;
    if (keyed)
        runKeyDucker (keyChannels, numKeyChannels, numSamples, duckGains);

    multiTap.clearPeaks();
    const auto wetPeak = runsFrozen ? runFrozen (numProcessed, numSamples)
                                    : runLoop (buffer, numProcessed, numSamples, loopRunsDucker ? duckGains : nullptr);
    for (int c = numProcessed; c < numChannels; ++c)
        wetBuffer.clear (c, 0, numSamples);

    meters.update (multiTap.peaks, wetPeak, numSamples);
    if (blend != nullptr)
        blendEcho (*blend, numProcessed);

    runReverb (settings.reverbOn, settings.springMode);
    runOutputStage (buffer, settings.springMode, settings.reverbOn, duckGains);
}

void EchoEngine::applySettings() noexcept
{
    const auto& s = settings;
    // Limited before narrowing to float, so that no time, however large, overflows.
    const auto target = std::clamp (static_cast<double> (s.delayTimeMs) * 0.001 * sampleRateHz, 0.0,
                                    static_cast<double> (delayBufferLength - 1));
    mainDelay.setTarget (static_cast<float> (target), s.timeMode, s.glideMs);

    feedbackLoop.setSettings (s);

    wowFlutter.setAmount (s.characterOn ? std::clamp (s.wowFlutterAmount, 0.0f, 1.0f) : 0.0f);
    reverseOn = s.characterOn && s.reverseEnabled;
    // The first settings after prepare are where the switches start, not a change to fade through.
    if (switchesKnown)
        reverseShare.setTargetValue (reverseOn ? 1.0f : 0.0f);
    else
        reverseShare.setCurrentAndTargetValue (reverseOn ? 1.0f : 0.0f);
    const auto wasFrozen = freezeOn;
    freezeOn = s.characterOn && s.freeze;
    if (!switchesKnown)
    {
        frozenShare.setCurrentAndTargetValue (freezeOn ? 1.0f : 0.0f);
    }
    else if (freezeOn != wasFrozen)
    {
        // The loop is at the delay the lines were last read at; a fade that turns back keeps its loop.
        if (!frozenShare.isSmoothing())
        {
            loopedAt = delayLines[0].getDelayWeights();
            loopedDelay = delayLines[0].getDelay();
        }
        frozenShare.setTargetValue (freezeOn ? 1.0f : 0.0f);
    }
    duckAmount = s.characterOn ? s.duckAmount : 0.0f;
    duckOnKey = s.duckKey;
    const auto send = s.throwOn ? 1.0f : std::clamp (s.echoSend, 0.0f, 1.0f);
    if (switchesKnown)
        sendGain.setTargetValue (send);
    else
        sendGain.setCurrentAndTargetValue (send);

    NormalReverb::Parameters reverbParameters;
    reverbParameters.roomSize = s.reverbSize;
    reverbParameters.damping = s.reverbDamp;
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
    normalReverb.setParameters (reverbParameters);
    setReverbListeners (s);
    springReverb.setSettings (s.springCount, s.springTension);

    dryWetSmoother.setTargetValue (s.dryWet);
    reverbMixSmoother.setTargetValue (s.reverbMix);
    springMixSmoother.setTargetValue (s.springMix);
    outputGainSmoother.setTargetValue (s.outputGain);
}

void EchoEngine::setReverbListeners (const EngineSettings& s) noexcept
{
    const auto roomHeard = s.reverbOn && !s.springMode;
    const auto springHeard = s.reverbOn && s.springMode;
    const auto atOnce = !switchesKnown;
    if (atOnce)
        roomInput.setCurrentAndTargetValue (roomHeard ? 1.0f : 0.0f);
    else
        roomInput.setTargetValue (roomHeard ? 1.0f : 0.0f);
    springReverb.setListeningChains (springHeard ? std::clamp (s.springCount, 1, SpringReverb::maxChains) : 0, atOnce);
    switchesKnown = true;
}

void EchoEngine::blendEcho (const EchoBlend& blend, int numChannels) noexcept
{
    const auto length = std::min (blend.length, wetBuffer.getNumSamples());
    for (int c = 0; c < numChannels; ++c)
    {
        auto* w = wetBuffer.getWritePointer (c);
        const auto* from = blend.from[c];
        for (int k = 0; k < length; ++k)
            w[k] = from[k] + blend.shares[k] * (w[k] - from[k]);
    }
}

float EchoEngine::runLoop (const juce::AudioBuffer<float>& input, int numChannels, int numSamples,
                           float* duckGains) noexcept
{
    const auto unmodulated = wowFlutter.isSilent();
    const auto maxDelay = static_cast<float> (delayBufferLength - 1);
    mainDelay.beginBlock (unmodulated, maxDelay);

    const auto* const* in = input.getArrayOfReadPointers();
    auto* const* wet = wetBuffer.getArrayOfWritePointers();
    const auto wetPeak = numChannels == 2 ? runLoopFor<2> (in, wet, numSamples, duckGains)
                                          : runLoopFor<1> (in, wet, numSamples, duckGains);

    // A read leaves its delay on the line, and freeze loops at the last one: the main read's, or
    // that of the highest-numbered enabled tap, as taps are read after it.
    if (numSamples > 0)
    {
        // Going into freeze the lines keep the delay they will loop at.
        auto lastDelay = multiTap.anyEnabled() ? multiTap.lastEnabledDelay() : mainDelay.getLastReadDelay();
        if (freezeOn)
            lastDelay = loopedDelay;
        for (int c = 0; c < numChannels; ++c)
            delayLines[(size_t)c].setDelay (lastDelay);
    }

    return wetPeak;
}

// The samples of a block run in short chunks, each in three passes: the reads, tone filter and reverse
// grain of every sample, then the drive of all of them, then the writes. A sample's feedback reaches
// the lines only after the reads of the whole chunk, so a chunk is never longer than the shortest read
// distance allows (see safeChunkLength); within that, every value is what a sample-by-sample loop
// would compute, while the drive, the longest chain of dependent operations in the loop, no longer
// holds up the next sample.
template <int numChannels>
float EchoEngine::runLoopFor (const float* const* in, float* const* wet, int numSamples, float* duckGains) noexcept
{
    // The loop works on local copies of its state, which the compiler can keep in registers instead
    // of reloading them after every store into the audio buffers; they are handed back at the end.
    auto loop = feedbackLoop;
    auto reader = mainDelay;
    auto wow = wowFlutter;
    const auto& taps = multiTap; // its reads copy what they use
    auto peaks = multiTap.peaks;
    auto follower = ducker;
    const auto amount = duckAmount;
    std::array<LagrangeDelayLine::Cursor, 2> lines{ delayLines[0].getCursor(), delayLines[1].getCursor() };

    const auto maxDelay = static_cast<float> (delayBufferLength - 1);
    const auto wowIsSilent = wow.isSilent();
    const auto crossFeed = numChannels == 2 && loop.isPingPongOn();
    // Steadily reversed, or on the way in or out of it (see reverseShare).
    auto reverseRamp = reverseShare;
    const auto reverseFading = reverseRamp.isSmoothing();
    const auto reverse = reverseOn && !reverseFading;
    // Into freeze or out of it (see frozenShare): going in, the echo is already the loop's read.
    auto frozenRamp = frozenShare;
    const auto loopFading = frozenRamp.isSmoothing();
    const auto intoFreeze = loopFading && freezeOn;
    // The send: at exactly 1 and steady, the input goes into the lines as it is.
    auto send = sendGain;
    const auto sendIsUnity = !send.isSmoothing() && send.getTargetValue() == 1.0f;
    const auto chunkLength = safeChunkLength();
    // Both lines advance together, so when they start a block in step they stay in step for it.
    const auto inStep = numChannels == 2 && LagrangeDelayLine::Cursor::inStep (lines[0], lines[1]);
    auto wetPeak = 0.0f;

    // A steady main read (no glide, no crossfade, no modulation) reads each chunk in one pass, and so
    // do the taps, whose delays hold for the block.
    const auto steadyRead = reader.readsSteadily();
    const auto& steadyWeights = reader.steadyWeights();
    const auto anyTaps = taps.anyEnabled();

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto length = std::min (chunkLength, numSamples - start);
        float toned[2][maxChunkLength], driven[2][maxChunkLength], gains[maxChunkLength], mixes[maxChunkLength];
        float preRead[2][maxChunkLength], tapSums[2][maxChunkLength];

        // What the loop held: read where it looped, as it would have gone on reading.
        float looped[2][maxChunkLength], loopedShares[maxChunkLength];
        if (loopFading)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto cursor = lines[(size_t)c];
                cursor.readRun (loopedAt, looped[c], length);
            }
            for (int j = 0; j < length; ++j)
                loopedShares[j] = fadeWeight (frozenRamp.getNextValue());
        }

        // The taps read one sample behind the main read: the main read advances the lines first.
        if (anyTaps)
        {
            std::array<LagrangeDelayLine::Cursor, 2> tapLines = lines;
            for (int c = 0; c < numChannels; ++c)
                tapLines[(size_t)c].advance();
            taps.readRun<numChannels> (tapLines.data(), tapSums, length, peaks);
        }

        // The main reads of the chunk come first, too: neither they nor the wow/flutter offsets depend
        // on the rest of the loop, and apart from it they overlap from sample to sample.
        if (steadyRead)
        {
            for (int c = 0; c < numChannels; ++c)
                lines[(size_t)c].readRun (steadyWeights, preRead[c], length);
        }
        else
        {
            float offsets[maxChunkLength];
            if (wowIsSilent)
                std::fill (offsets, offsets + length, 0.0f);
            else
                wow.nextOffsets<maxChunkLength> (offsets, length);

            for (int j = 0; j < length; ++j)
            {
                float delayed[2];
                reader.read<numChannels> (lines, offsets[j], maxDelay, delayed, inStep);
                for (int c = 0; c < numChannels; ++c)
                    preRead[c][j] = delayed[c];
            }
        }
        if (wowIsSilent)
            for (int j = 0; j < length; ++j)
                wow.advancePhases();

        loop.nextGainsAndMixes (gains, mixes, length);
        float reverseShares[maxChunkLength];
        if (reverseFading)
            for (int j = 0; j < length; ++j)
                reverseShares[j] = fadeWeight (reverseRamp.getNextValue());

        for (int j = 0; j < length; ++j)
        {
            const auto k = start + j;

            if (duckGains != nullptr)
            {
                auto inputPeak = 0.0f;
                for (int c = 0; c < numChannels; ++c)
                    inputPeak = std::max (inputPeak, std::abs (in[c][k]));
                duckGains[k] = follower.process (inputPeak, amount);
            }

            const auto m = mixes[j];

            float delayed[2];
            for (int c = 0; c < numChannels; ++c)
                delayed[c] = preRead[c][j];

            // Spelled out per channel with constant indices, so that the two channels' work
            // interleaves and their filter states stay in registers.
            const auto step = [&] (auto channel)
            {
                constexpr int c = decltype (channel)::value;
                auto z = loop.tone (c, delayed[c], m);
                if (reverse)
                {
                    // In reverse mode the grain is the echo; the taps are still read so their meters move.
                    z = reverseGrains.process (c, z);
                    wet[c][k] = z;
                }
                else if (reverseFading)
                {
                    // Both ways blended, in the loop as in the echo, so that neither the lines nor the
                    // reverb hear the grains come or go at once.
                    const auto grain = reverseGrains.process (c, z);
                    const auto r = reverseShares[j];
                    const auto straight = delayed[c] + (anyTaps ? tapSums[c][j] : 0.0f);
                    wet[c][k] = straight + r * (grain - straight);
                    z = z + r * (grain - z);
                }
                toned[c][j] = z;
            };
            step (std::integral_constant<int, 0>{});
            if constexpr (numChannels == 2)
                step (std::integral_constant<int, 1>{});
        }

        // Otherwise the echo is the main read and the taps, which the loop does not change.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* w = wet[c] + start;
            if (!reverse && !reverseFading)
            {
                if (anyTaps)
                    for (int j = 0; j < length; ++j)
                        w[j] = preRead[c][j] + tapSums[c][j];
                else
                    for (int j = 0; j < length; ++j)
                        w[j] = preRead[c][j] + 0.0f; // as with taps summing to zero: -0 becomes +0
            }
            if (intoFreeze)
                std::copy (looped[c], looped[c] + length, w);
            wetPeak = std::max (wetPeak, largestMagnitude (w, length));
        }

        for (int c = 0; c < numChannels; ++c)
            loop.drive (toned[c], mixes, driven[c], length);

        // The limiter passes every value inside its knee unchanged, so the whole chunk is written as it
        // is unless some value of it goes beyond.
        float fed[2][maxChunkLength], sends[maxChunkLength];
        if (!sendIsUnity)
            for (int j = 0; j < length; ++j)
                sends[j] = send.getNextValue();
        auto beyondKnee = 0;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* source = driven[crossFeed ? 1 - c : c];
            const auto* input = in[c] + start;
            if (sendIsUnity)
                for (int j = 0; j < length; ++j)
                {
                    const auto v = fed[c][j] = input[j] + gains[j] * source[j];
                    beyondKnee |= !(std::abs (v) <= LoopLimiter::kneeStart);
                }
            else
                for (int j = 0; j < length; ++j)
                {
                    const auto v = fed[c][j] = input[j] * sends[j] + gains[j] * source[j];
                    beyondKnee |= !(std::abs (v) <= LoopLimiter::kneeStart);
                }
            if (loopFading)
                for (int j = 0; j < length; ++j)
                {
                    const auto v = fed[c][j] = fed[c][j] + loopedShares[j] * (looped[c][j] - fed[c][j]);
                    beyondKnee |= !(std::abs (v) <= LoopLimiter::kneeStart);
                }
        }
        for (int c = 0; c < numChannels; ++c)
        {
            if (beyondKnee != 0)
                for (int j = 0; j < length; ++j)
                    fed[c][j] = LoopLimiter::limit (fed[c][j]);
            lines[(size_t)c].pushRun (fed[c], length);
        }
    }

    feedbackLoop = loop;
    reverseShare = reverseRamp;
    frozenShare = frozenRamp;
    sendGain = send;
    mainDelay = reader;
    wowFlutter = wow;
    multiTap.peaks = peaks;
    if (duckGains != nullptr)
        ducker = follower;
    for (int c = 0; c < numChannels; ++c)
        delayLines[(size_t)c].setCursor (lines[(size_t)c]);
    return wetPeak;
}

// The longest chunk whose writes no read of the same chunk can see. A read of D samples (D >= 1)
// takes its newest point from floor (D) - 1 samples back, a tap read one sample later still; so a
// chunk may hold floor (shortest read) - 2 samples, the main read's shortest as its reader and the
// wow/flutter stage bound it.
int EchoEngine::safeChunkLength() const noexcept
{
    auto shortest = mainDelay.shortestReadDelay (wowFlutter.deepestOffset(), wowFlutter.isSilent());
    shortest = std::min (shortest, multiTap.shortestEnabledDelay());
    if (frozenShare.isSmoothing())
        shortest = std::min (shortest, loopedDelay);

    const auto length = static_cast<int> (std::floor (shortest)) - 2;
    return std::clamp (length, 1, maxChunkLength);
}

// The follower on the key's loudest channel, sample by sample, into the block's ducking gains. A key
// sample that is not a finite number counts as silence, as the input's do once cleaned; without a
// key the follower hears silence throughout and lets the echo come back.
void EchoEngine::runKeyDucker (const float* const* key, int numKeyChannels, int numSamples, float* duckGains) noexcept
{
    const auto n = key != nullptr ? std::max (numKeyChannels, 0) : 0;
    auto follower = ducker;
    const auto amount = duckAmount;
    for (int k = 0; k < numSamples; ++k)
    {
        auto keyPeak = 0.0f;
        for (int c = 0; c < n; ++c)
        {
            const auto v = std::abs (key[c][k]);
            keyPeak = v <= std::numeric_limits<float>::max() ? std::max (keyPeak, v) : keyPeak;
        }
        duckGains[k] = follower.process (keyPeak, amount);
    }
    ducker = follower;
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
    // The lines take no input while frozen, but the send moves on as if they did.
    sendGain.skip (numSamples);
    return wetPeak;
}

void EchoEngine::runReverb (bool reverbOn, bool springMode) noexcept
{
    // An engine going out runs on unheard while its input ramps down.
    if (!(reverbOn && !springMode) && roomInput.isSmoothing())
    {
        unheardReverb.makeCopyOf (wetBuffer, true);
        runRoom (unheardReverb);
    }
    if (!(reverbOn && springMode) && springReverb.isFadingOut())
        springReverb.process (wetBuffer, unheardReverb);

    // With the section off the output stage reads the echo itself, which is what a copy would hold.
    if (!reverbOn)
        return;

    reverbBuffer.makeCopyOf (wetBuffer, true);
    if (springMode)
        springReverb.process (wetBuffer, reverbBuffer);
    else
        runRoom (reverbBuffer);
}

// The Normal engine runs on one or two channels; with any other count the copy of the echo stays, as
// the framework's reverb leaves it.
void EchoEngine::runRoom (juce::AudioBuffer<float>& samples) noexcept
{
    const auto numChannels = samples.getNumChannels();
    if (roomInput.isSmoothing())
    {
        auto* const* s = samples.getArrayOfWritePointers();
        for (int k = 0; k < samples.getNumSamples(); ++k)
        {
            const auto g = roomInput.getNextValue();
            for (int c = 0; c < numChannels; ++c)
                s[c][k] *= g;
        }
    }

    if (numChannels == 2)
        normalReverb.processStereo (samples.getWritePointer (0), samples.getWritePointer (1), samples.getNumSamples());
    else if (numChannels == 1)
        normalReverb.processMono (samples.getWritePointer (0), samples.getNumSamples());
}

void EchoEngine::runOutputStage (juce::AudioBuffer<float>& buffer, bool springMode, bool reverbOn,
                                 const float* duckGains) noexcept
{
    auto& mixSmoother = springMode ? springMixSmoother : reverbMixSmoother;
    const auto& reverbSource = reverbOn ? reverbBuffer : wetBuffer;
    auto* const* io = buffer.getArrayOfWritePointers();
    const auto* const* wet = wetBuffer.getArrayOfReadPointers();
    const auto* const* reverb = reverbSource.getArrayOfReadPointers();
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels == 2)
        runOutputStageFor<2> (io, wet, reverb, numChannels, numSamples, mixSmoother, duckGains);
    else if (numChannels == 1)
        runOutputStageFor<1> (io, wet, reverb, numChannels, numSamples, mixSmoother, duckGains);
    else
        runOutputStageFor<0> (io, wet, reverb, numChannels, numSamples, mixSmoother, duckGains);
}

// Dry/wet, reverb mix, ducking and output gain. A fixed channel count (0: as given) lets the
// channels' work be spelled out; the smoothers and the follower run on local copies for the block.
template <int fixedChannels>
void EchoEngine::runOutputStageFor (float* const* io, const float* const* wet, const float* const* reverb,
                                    int numChannels, int numSamples, juce::SmoothedValue<float>& mixSmoother,
                                    const float* duckGains) noexcept
{
    const auto n = fixedChannels > 0 ? fixedChannels : numChannels;
    auto mix = mixSmoother;
    auto dryWet = dryWetSmoother;
    auto gain = outputGainSmoother;
    auto follower = ducker;
    const auto amount = duckAmount;

    // With the ducking gains at hand and no smoother ramping (a smoother that is not ramping gives
    // its target at every sample), every sample is the same few operations on its own values, which
    // the compiler runs several samples at a time.
    if (duckGains != nullptr && !mix.isSmoothing() && !dryWet.isSmoothing() && !gain.isSmoothing())
    {
        const auto h = mix.getTargetValue();
        const auto g = dryWet.getTargetValue();
        const auto G = gain.getTargetValue();
        for (int c = 0; c < n; ++c)
        {
            auto* out = io[c];
            const auto* w = wet[c];
            const auto* v = reverb[c];
            for (int k = 0; k < numSamples; ++k)
            {
                const auto x = out[k];
                out[k] = (x + g * (duckGains[k] * (w[k] + h * (v[k] - w[k])) - x)) * G;
            }
        }
        return;
    }

    for (int k = 0; k < numSamples; ++k)
    {
        const auto h = mix.getNextValue();
        const auto g = dryWet.getNextValue();
        const auto G = gain.getNextValue();

        auto u = 0.0f;
        if (duckGains != nullptr)
        {
            u = duckGains[k];
        }
        else
        {
            auto inputPeak = 0.0f;
            for (int c = 0; c < n; ++c)
                inputPeak = std::max (inputPeak, std::abs (io[c][k]));
            u = follower.process (inputPeak, amount);
        }

        for (int c = 0; c < n; ++c)
        {
            const auto x = io[c][k];
            const auto w = wet[c][k];
            const auto v = reverb[c][k];
            io[c][k] = (x + g * (u * (w + h * (v - w)) - x)) * G;
        }
    }

    mixSmoother = mix;
    dryWetSmoother = dryWet;
    outputGainSmoother = gain;
    ducker = follower;
}
