#include "Dsp/EngineRig.h"

#include <array>
#include <cmath>

// Leaves one plain echo: no feedback to repeat it, no drive or tone to reshape it, and fully wet
// so that the dry input cannot be mistaken for it. Mode 2 jumps straight to a new time.
EngineSettings echoOnlySettings (float delayMs)
{
    EngineSettings s;
    s.delayTimeMs = delayMs;
    s.timeMode = 2;
    s.feedback = 0.0f;
    s.drive = 0.0f;
    s.toneOn = false;
    s.characterOn = false;
    s.reverbOn = false;
    s.dryWet = 1.0f;
    s.outputGain = 1.0f;
    return s;
}

TapSettingsSet noTaps()
{
    return {};
}

juce::AudioBuffer<float> makeSilence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    b.clear();
    return b;
}

juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position, float amplitude)
{
    auto b = makeSilence (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        b.setSample (c, position, amplitude);
    return b;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, int seed)
{
    // The same seed gives the same noise on every call. One generator fills the channels in turn,
    // so they differ from each other.
    juce::Random random (seed);
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            b.setSample (c, k, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples, float slope)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            b.setSample (c, k, slope * (float)k);
    return b;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), length);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        part.copyFrom (c, 0, buffer, c, start, length);
    return part;
}

EngineRig::EngineRig (double rate, int channels, int block) :
    sampleRate (rate), numChannels (channels), blockSize (block)
{
    engine.prepare ({ sampleRate, (juce::uint32)blockSize, (juce::uint32)numChannels });
}

juce::AudioBuffer<float> EngineRig::run (const juce::AudioBuffer<float>& input, const EngineSettings& settings,
                                         const TapSettingsSet& taps)
{
    juce::AudioBuffer<float> output (input);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        // Refers to the samples of output without copying them, so the engine's in-place work
        // lands in the returned buffer. The last block may be shorter: 1000 samples in blocks of
        // 441 end with 118.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        engine.process (block, settings, taps);
    }
    return output;
}

juce::AudioBuffer<float> EngineRig::runWithKey (const juce::AudioBuffer<float>& input,
                                                const juce::AudioBuffer<float>& key, const EngineSettings& settings,
                                                const TapSettingsSet& taps)
{
    juce::AudioBuffer<float> output (input);
    engine.setSettings (settings);
    engine.setTaps (taps);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        std::array<const float*, 2> keyChannels{};
        for (int c = 0; c < juce::jmin (key.getNumChannels(), 2); ++c)
            keyChannels[(size_t)c] = key.getReadPointer (c, start);
        engine.process (block, keyChannels.data(), juce::jmin (key.getNumChannels(), 2));
    }
    return output;
}

void EngineRig::settle (const EngineSettings& settings, const TapSettingsSet& taps)
{
    // The silent output is dropped; what matters is the engine state after 100 ms, which is 4410
    // samples at 44.1 kHz.
    run (makeSilence (numChannels, samplesOf (100.0)), settings, taps);
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    int best = start;
    // Looks at magnitude, so a negative peak counts, and the first of equal peaks wins. A silent
    // channel gives start.
    for (int k = start; k < buffer.getNumSamples(); ++k)
        if (std::abs (buffer.getSample (channel, k)) > std::abs (buffer.getSample (channel, best)))
            best = k;
    return best;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            if (!std::isfinite (buffer.getSample (c, k)))
                return false;
    return true;
}
