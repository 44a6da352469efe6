// The crossfading engine against the plain one: outside its fades every sample is the plain engine's,
// bit for bit; inside, only the samples of the fade differ.
#include "Dsp/CrossfadingEngine.h"
#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int numSamples = 48000;
constexpr int changeAt = 24000; // a block boundary
constexpr int fadeLength = 960; // floor (0.02 x fs)

EngineSettings everythingOn()
{
    EngineSettings s;
    s.characterOn = true;
    s.reverseEnabled = true;
    s.wowFlutterAmount = 1.0f;
    s.duckAmount = 0.5f;
    s.springMode = true;
    s.springCount = 3;
    s.pingPong = true;
    s.feedback = 0.9f;
    return s;
}

TapSettingsSet someTaps()
{
    TapSettingsSet taps;
    taps[0] = { true, 150.0f, 0.7f, -0.3f };
    taps[2] = { true, 550.0f, 0.5f, 0.2f };
    return taps;
}

// Both engines fed the same noise in the same blocks, the second settings from changeAt on; returns
// the samples where they differ (channel-major).
std::vector<int> differingSamples (const EngineSettings& first, const EngineSettings& second,
                                   const TapSettingsSet& taps)
{
    EchoEngine plain;
    CrossfadingEngine fading;
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32)blockSize, 2 };
    plain.prepare (spec);
    fading.prepare (spec);
    plain.setTaps (taps);
    fading.setTaps (taps);

    const auto input = makeNoise (2, numSamples, 0.5f, 11);
    auto a = input, b = input;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        if (start == 0 || start == changeAt)
        {
            plain.setSettings (start == 0 ? first : second);
            fading.setSettings (start == 0 ? first : second);
        }
        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, blockSize);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, blockSize);
        plain.process (blockA);
        fading.process (blockB);
    }

    std::vector<int> differing;
    for (int k = 0; k < numSamples; ++k)
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c) + k, b.getReadPointer (c) + k, sizeof (float)) != 0)
            {
                differing.push_back (k);
                break;
            }
    return differing;
}
} // namespace

TEST (CrossfadingEngine, OutsideItsFadesEverySampleIsThePlainEngines)
{
    auto core = echoOnlySettings (120.0f);
    core.feedback = 0.7f;
    core.toneOn = true;
    auto frozen = core;
    frozen.characterOn = true;
    frozen.freeze = true;
    auto ducked = core;
    ducked.characterOn = true;
    ducked.duckAmount = 0.9f;
    auto fewerSprings = everythingOn();
    fewerSprings.springCount = 1;
    auto reverbOff = EngineSettings{};
    reverbOff.reverbOn = false;
    auto lowered = everythingOn();
    lowered.feedback = 0.3f;
    lowered.dryWet = 0.8f;

    struct Case
    {
        const char* name;
        EngineSettings first, second;
        bool fades;
    };
    const Case cases[] = {
        { "no switch (every stage on, continuous values move)", everythingOn(), lowered, false },
        { "freeze on", core, frozen, true },
        { "ducking gated on", core, ducked, true },
        { "springs 3 -> 1", everythingOn(), fewerSprings, true },
        { "reverb off", EngineSettings{}, reverbOff, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto differing = differingSamples (c.first, c.second, someTaps());
        if (!c.fades)
        {
            EXPECT_TRUE (differing.empty());
            continue;
        }
        ASSERT_FALSE (differing.empty());
        EXPECT_GE (differing.front(), changeAt);
        EXPECT_LT (differing.back(), changeAt + fadeLength);
    }
}

TEST (CrossfadingEngine, ACopiedEngineGoesOnSampleForSampleAlike)
{
    // Every piece of state must come over: a forgotten filter, grain index or smoother shows here.
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32)blockSize, 2 };
    EchoEngine original, copy;
    original.prepare (spec);
    copy.prepare (spec);
    auto settings = everythingOn();
    settings.timeMode = 1;
    original.setSettings (settings);
    original.setTaps (someTaps());

    auto input = makeNoise (2, 30000, 0.5f, 5);
    for (int start = 0; start + blockSize <= 20000; start += blockSize)
    {
        juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, blockSize);
        if (start == 19200)
        {
            settings.delayTimeMs = 90.0f; // a crossfade of the main read under way
            original.setSettings (settings);
        }
        original.process (block);
    }
    copy.copyStateFrom (original);

    auto a = slice (makeNoise (2, 30000, 0.5f, 6), 0, 8192), b = a;
    for (int start = 0; start < 8192; start += blockSize)
    {
        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, blockSize);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, blockSize);
        original.process (blockA);
        copy.process (blockB);
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * 8192), 0);
    EXPECT_EQ (original.getWetMeter(), copy.getWetMeter());
}

TEST (CrossfadingEngine, ABypassedBlockAfterTheFadeIsTheInputUntouched)
{
    CrossfadingEngine engine;
    engine.prepare ({ sampleRate, (juce::uint32)blockSize, 2 });
    engine.setSettings (everythingOn());
    engine.setTaps (someTaps());

    auto input = makeNoise (2, 4096, 0.5f, 3);
    input.setSample (0, 4000, std::numeric_limits<float>::quiet_NaN());
    auto output = input;
    for (int start = 0; start < 4096; start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        engine.process (block, start >= 1024);
    }
    EXPECT_TRUE (engine.isRestingBypassed());
    // The fade takes 960 samples from 1024; the block after it is the first passed untouched.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (input.getReadPointer (c) + 2048, output.getReadPointer (c) + 2048,
                                sizeof (float) * (4096 - 2048)),
                   0);
    EXPECT_TRUE (allFinite (slice (output, 0, 2048)));
}
