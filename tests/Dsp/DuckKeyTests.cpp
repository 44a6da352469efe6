#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int delay = 22050; // 500 ms at 44.1 kHz
constexpr int keyStart = delay + 4410, keyEnd = delay + 8820;
constexpr int length = keyEnd + 8820;

// Ducking at full amount, fully wet: the output is the echo times the duck gain.
EngineSettings duckSettings (bool listensToKey, float amount = 1.0f)
{
    auto s = echoOnlySettings (500.0f);
    s.characterOn = true;
    s.wowFlutterAmount = 0.0f;
    s.duckAmount = amount;
    s.duckKey = listensToKey;
    return s;
}

// The input plays at full scale throughout, so its echo (also 1) shows the duck gain sample by
// sample once the echo has begun.
juce::AudioBuffer<float> steadyInput()
{
    auto input = makeSilence (2, length);
    for (int k = 0; k < length; ++k)
        input.setSample (0, k, 1.0f);
    return input;
}

// A key burst of 0.1 s under the echo, on one channel of the key only.
juce::AudioBuffer<float> keyBurst (int numChannels, int channel, float amplitude = 1.0f)
{
    auto key = makeSilence (numChannels, length);
    for (int k = keyStart; k < keyEnd; ++k)
        key.setSample (channel, k, amplitude);
    return key;
}

juce::AudioBuffer<float> runKeyed (const EngineSettings& s, const juce::AudioBuffer<float>& key)
{
    EngineRig rig;
    rig.settle (s);
    return rig.runWithKey (steadyInput(), key, s);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int k = 0; k < a.getNumSamples(); ++k)
            if (a.getSample (c, k) != b.getSample (c, k))
                return false;
    return true;
}
} // namespace

// Listening to the key, the ducker follows the key's loudest channel and ignores the input; listening
// to the input it does as it always has, whatever the key holds.
TEST (DuckKey, TheDuckerFollowsTheKeyItListensTo)
{
    struct Case
    {
        const char* name;
        bool listensToKey;
        juce::AudioBuffer<float> key;
        float beforeBurst, underBurst, afterBurst; // duck gains
    };
    const auto released = 1.0f - std::exp (-1.0f); // 200 ms after the key stops
    const Case cases[] = {
        { "input, key fed", false, keyBurst (2, 1), 0.05f, 0.05f, 0.05f },
        { "key, stereo, burst on the right", true, keyBurst (2, 1), 1.0f, 0.05f, released },
        { "key, mono", true, keyBurst (1, 0), 1.0f, 0.05f, released },
        { "key, none fed", true, makeSilence (0, length), 1.0f, 1.0f, 1.0f },
        { "key, silent", true, makeSilence (2, length), 1.0f, 1.0f, 1.0f },
        { "key, infinite", true, keyBurst (2, 0, std::numeric_limits<float>::infinity()), 1.0f, 1.0f, 1.0f },
        { "key, not a number", true, keyBurst (1, 0, std::numeric_limits<float>::quiet_NaN()), 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = runKeyed (duckSettings (c.listensToKey), c.key);
        ASSERT_TRUE (allFinite (out));
        EXPECT_NEAR (out.getSample (0, keyStart - 1), c.beforeBurst, 1.0e-6f);
        EXPECT_NEAR (out.getSample (0, keyEnd - 1), c.underBurst, 1.0e-6f);
        EXPECT_NEAR (out.getSample (0, keyEnd + 8820 - 1), c.afterBurst, 1.0e-3f);
    }
}

// The key only steers the ducker: it is never heard. Whether ignored (listening to the input), or
// heard by a ducker that does not duck (no amount, or the section off), or heard as silence (no key
// fed), the output is exactly that of an engine that was given no key at all.
TEST (DuckKey, TheKeyIsNeverHeard)
{
    const auto loudKey = makeNoise (2, length, 1.0f, 7);
    struct Case
    {
        const char* name;
        EngineSettings withKey, reference;
        const juce::AudioBuffer<float>& key;
    };
    auto sectionOff = duckSettings (true);
    sectionOff.characterOn = false;
    auto sectionOffReference = duckSettings (false, 0.0f);
    sectionOffReference.characterOn = false;
    const auto noKey = makeSilence (0, length);
    const Case cases[] = {
        { "listening to the input", duckSettings (false), duckSettings (false), loudKey },
        { "listening to the key, no amount", duckSettings (true, 0.0f), duckSettings (false, 0.0f), loudKey },
        { "listening to the key, section off", sectionOff, sectionOffReference, loudKey },
        { "listening to a key not fed", duckSettings (true), duckSettings (false, 0.0f), noKey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reference = c.reference, withKey = c.withKey;
        reference.dryWet = withKey.dryWet = 0.5f; // the dry input in the mix too
        EngineRig plain;
        plain.settle (reference);
        const auto expected = plain.run (steadyInput(), reference);
        const auto out = runKeyed (withKey, c.key);
        EXPECT_TRUE (sameSamples (out, expected));
    }
}
