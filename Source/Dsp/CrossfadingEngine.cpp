#include "Dsp/CrossfadingEngine.h"

#include "Dsp/FadeCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool CrossfadingEngine::SignalPath::operator== (const SignalPath& other) const noexcept
{
    return reverb == other.reverb && spring == other.spring && springs == other.springs && freeze == other.freeze &&
           ducking == other.ducking;
}

// Only what is heard: the engine and the springs of a reverb that is off, or the count of an engine
// that is not the spring, change nothing.
CrossfadingEngine::SignalPath CrossfadingEngine::pathOf (const EngineSettings& s) noexcept
{
    SignalPath path;
    path.reverb = s.reverbOn;
    path.spring = s.reverbOn && s.springMode;
    path.springs = path.spring ? std::clamp (s.springCount, 1, SpringReverb::maxChains) : 0;
    path.freeze = s.characterOn && s.freeze;
    path.ducking = s.characterOn && s.duckAmount > 0.0f;
    return path;
}

EngineSettings CrossfadingEngine::withPathOf (EngineSettings settings, const EngineSettings& pathSource) noexcept
{
    settings.reverbOn = pathSource.reverbOn;
    settings.springMode = pathSource.springMode;
    settings.springCount = pathSource.springCount;
    settings.characterOn = pathSource.characterOn;
    settings.reverseEnabled = pathSource.reverseEnabled;
    settings.freeze = pathSource.freeze;
    settings.duckAmount = pathSource.duckAmount;
    return settings;
}

void CrossfadingEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    live.prepare (spec);
    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto maxBlock = static_cast<int> (spec.maximumBlockSize);
    for (auto& f : fading)
    {
        f.engine.prepare (spec);
        f.buffer.setSize (numChannels, maxBlock);
    }
    dryBuffer.setSize (numChannels, maxBlock);
    heldShares.setSize (1, maxBlock);
    liveShares.setSize (1, maxBlock);
    processedShares.setSize (1, maxBlock);

    // Preparing clears all audio memory: nothing is left to fade from.
    numFading = 0;
    for (auto* share : { &liveShare, &processedShare })
    {
        const auto target = share->getTargetValue();
        share->reset (spec.sampleRate, fadeSeconds);
        share->setCurrentAndTargetValue (target);
    }
    liveShare.setCurrentAndTargetValue (1.0f);
}

void CrossfadingEngine::setSettings (const EngineSettings& newSettings) noexcept
{
    givenSettings = newSettings;
    settingsPending = true;
    othersTakenWhileWaiting = false;
}

void CrossfadingEngine::setTaps (const TapSettingsSet& newTaps) noexcept
{
    givenTaps = newTaps;
    tapsPending = true;
}

void CrossfadingEngine::takeTaps() noexcept
{
    if (!tapsPending)
        return;
    live.setTaps (givenTaps);
    for (int i = 0; i < numFading; ++i)
        fading[(size_t)i].engine.setTaps (givenTaps);
    tapsPending = false;
}

void CrossfadingEngine::takeSettings() noexcept
{
    if (!settingsPending)
        return;

    const auto pathChanges = pathOf (givenSettings) != pathOf (liveSettings);
    if (pathChanges && numFading == maxFadingEngines)
    {
        // Every engine is in use: the new path waits for the fade to end, the rest is taken now.
        if (!othersTakenWhileWaiting)
        {
            giveEngines (withPathOf (givenSettings, liveSettings));
            othersTakenWhileWaiting = true;
        }
        return;
    }

    if (pathChanges)
        startFade();
    giveEngines (givenSettings);
    settingsPending = false;
}

// The live engine takes the settings; every fading engine takes them on its own path.
void CrossfadingEngine::giveEngines (const EngineSettings& forLive) noexcept
{
    liveSettings = forLive;
    live.setSettings (liveSettings);
    for (int i = 0; i < numFading; ++i)
    {
        auto& f = fading[(size_t)i];
        f.settings = withPathOf (givenSettings, f.settings);
        f.engine.setSettings (f.settings);
    }
}

void CrossfadingEngine::startFade() noexcept
{
    auto& f = fading[(size_t)numFading];
    f.engine.copyStateFrom (live);
    f.settings = liveSettings;
    if (numFading == 1)
        heldWeight = fadeWeight (liveShare.getCurrentValue());
    ++numFading;

    liveShare.setCurrentAndTargetValue (0.0f);
    liveShare.setTargetValue (1.0f);
}

void CrossfadingEngine::process (juce::AudioBuffer<float>& buffer, bool bypassed, const float* const* keyChannels,
                                 int numKeyChannels) noexcept
{
    if (!isPrepared())
        return;

    processedShare.setTargetValue (bypassed ? 0.0f : 1.0f);
    if (bypassed && !processedShare.isSmoothing())
    {
        // Bypassed: the input passes untouched and the engines rest. The live engine is the one that
        // comes back, so whatever was fading is let go.
        numFading = 0;
        liveShare.setCurrentAndTargetValue (1.0f);
        return;
    }

    takeTaps();
    takeSettings();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto towardsDry = processedShare.isSmoothing();

    if (numFading > 0 || towardsDry)
    {
        // The fading engines' input, and the dry side of a bypass fade. Grows only for a block longer
        // than any before. What the engines would hear as silence (NaN, infinity) is silence here too.
        dryBuffer.setSize (numChannels, numSamples, false, false, true);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = buffer.getReadPointer (c);
            auto* dry = dryBuffer.getWritePointer (c);
            for (int k = 0; k < numSamples; ++k)
                dry[k] = std::abs (in[k]) <= std::numeric_limits<float>::max() ? in[k] : 0.0f;
        }
    }

    // Into the bypass and out of it the engines hear the input fade with the processed sound, so that
    // their lines hold no step where it stopped or started: what they heard last before resting fades
    // to silence, and what they hear first after it comes up from silence.
    const auto towardsDryLength = towardsDry ? takeShares (processedShare, processedShares, numSamples) : 0;
    if (towardsDry)
    {
        const auto* shares = processedShares.getReadPointer (0);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* dry = dryBuffer.getReadPointer (c);
            auto* in = buffer.getWritePointer (c);
            for (int k = 0; k < towardsDryLength; ++k)
                in[k] = dry[k] * shares[k];
        }
    }

    for (int i = 0; i < numFading; ++i)
    {
        auto& f = fading[(size_t)i];
        f.buffer.setSize (numChannels, numSamples, false, false, true);
        for (int c = 0; c < numChannels; ++c)
            f.buffer.copyFrom (c, 0, towardsDry ? buffer : dryBuffer, c, 0, numSamples);
        if (i == 0)
        {
            f.engine.process (f.buffer, keyChannels, numKeyChannels);
        }
        else
        {
            // The second goes on as the live engine was going when it was copied: hearing the first's
            // echo in the share it had then.
            heldShares.setSize (1, numSamples, false, false, true);
            juce::FloatVectorOperations::fill (heldShares.getWritePointer (0), heldWeight, numSamples);
            const EchoBlend blend{ fading[0].engine.getEcho().getArrayOfReadPointers(), heldShares.getReadPointer (0),
                                   numSamples };
            f.engine.process (f.buffer, keyChannels, numKeyChannels, &blend);
        }
    }

    if (numFading > 0)
    {
        const auto fadeLength = takeShares (liveShare, liveShares, numSamples);
        const auto blend = fadingEchoFor (fadeLength);
        live.process (buffer, keyChannels, numKeyChannels, &blend);
        blendFadingEngines (buffer, fadeLength);
    }
    else
    {
        live.process (buffer, keyChannels, numKeyChannels);
    }

    if (towardsDry)
        blendTowardsDry (buffer, towardsDryLength);
}

// A share's weight at each sample of the block that lies inside its fade, into the one-channel buffer;
// how many those are. A fade towards 1 ends at its last sample (t = 1), which is the engine's own, as
// is every one after it.
int CrossfadingEngine::takeShares (juce::SmoothedValue<float>& share, juce::AudioBuffer<float>& into,
                                   int numSamples) noexcept
{
    into.setSize (1, numSamples, false, false, true);
    auto* weights = into.getWritePointer (0);
    for (int k = 0; k < numSamples; ++k)
    {
        const auto t = share.getNextValue();
        if (t >= 1.0f)
            return k;
        weights[k] = fadeWeight (t);
    }
    return numSamples;
}

// The echo the live engine's reverb and output stage fade from: that of the last fading engine, which
// (when there are two) already holds the first's in its share.
CrossfadingEngine::EchoBlend CrossfadingEngine::fadingEchoFor (int length) const noexcept
{
    const auto& from = fading[(size_t)numFading - 1].engine.getEcho();
    return { from.getArrayOfReadPointers(), liveShares.getReadPointer (0), length };
}

void CrossfadingEngine::blendFadingEngines (juce::AudioBuffer<float>& buffer, int fadeLength) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* out = buffer.getArrayOfWritePointers();
    const auto* shares = liveShares.getReadPointer (0);
    const auto* const* first = fading[0].buffer.getArrayOfReadPointers();
    const auto* const* second = fading[1].buffer.getArrayOfReadPointers();
    const auto two = numFading == 2;
    const auto h = heldWeight;

    for (int k = 0; k < fadeLength; ++k)
    {
        const auto a = shares[k];
        for (int c = 0; c < numChannels; ++c)
        {
            const auto p = two ? first[c][k] + h * (second[c][k] - first[c][k]) : first[c][k];
            out[c][k] = p + a * (out[c][k] - p);
        }
    }
    if (!liveShare.isSmoothing())
        numFading = 0;
}

void CrossfadingEngine::blendTowardsDry (juce::AudioBuffer<float>& buffer, int length) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* out = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();
    const auto* shares = processedShares.getReadPointer (0);

    for (int k = 0; k < length; ++k)
        for (int c = 0; c < numChannels; ++c)
            out[c][k] = dry[c][k] + shares[k] * (out[c][k] - dry[c][k]);
}
