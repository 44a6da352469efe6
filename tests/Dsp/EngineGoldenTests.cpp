// The engine's output for a set of configurations covering every stage (time modes with a change of
// time, both reverbs, ping-pong, freeze, reverse, wow/flutter, taps, drive and the filters), held
// against a recording made from the straightforward implementation. The engine's inner loops are
// tuned for speed (chunks, SIMD lanes, block-wise reverbs, work skipped while a setting stands still);
// none of that may move a sample by more than a millionth.
//
// The recording keeps every 61st sample of each channel: a change anywhere in the loop reaches the
// kept samples through the feedback, the taps and the reverbs. KESTROVA_RECORD_ENGINE_GOLDEN=1
// rewrites it (only when a change of behaviour is intended).
#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numSamples = 48000; // 1 s
constexpr int changeAt = 24064;   // the second settings apply from this block on
constexpr int keepEvery = 61;

struct Case
{
    const char* name;
    EngineSettings first, second;
    TapSettingsSet taps;
};

TapSettingsSet defaultTaps()
{
    TapSettingsSet taps;
    const float times[] = { 150.0f, 350.0f, 550.0f, 800.0f, 1050.0f, 1300.0f, 1500.0f };
    const float levels[] = { 0.7f, 0.6f, 0.5f, 0.4f, 0.32f, 0.25f, 0.18f };
    const float pans[] = { -0.3f, 0.3f, -0.2f, 0.2f, -0.1f, 0.1f, 0.0f };
    for (size_t i = 0; i < 7; ++i)
        taps[i] = { true, times[i], levels[i], pans[i] };
    return taps;
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    const auto add = [&] (const char* name, EngineSettings first, EngineSettings second, TapSettingsSet taps) {
        list.push_back ({ name, first, second, taps });
    };

    EngineSettings defaults;
    add ("defaults", defaults, defaults, defaultTaps());

    // Fully wet from here on, so that the echo is not scaled down under the dry signal.
    auto core = defaults;
    core.dryWet = 1.0f;
    core.reverbOn = false;
    core.delayTimeMs = 375.0f;
    add ("core", core, core, noTaps());

    auto everything = core;
    everything.reverbOn = true;
    everything.delayTimeMs = defaults.delayTimeMs;
    everything.characterOn = true;
    everything.reverseEnabled = true;
    everything.wowFlutterAmount = 1.0f;
    everything.springMode = true;
    everything.springCount = 3;
    everything.pingPong = true;
    everything.filterType = 3;
    everything.duckAmount = 0.5f;
    auto eightTaps = defaultTaps();
    eightTaps[7] = { true, 1200.0f, 0.5f, 0.0f };
    add ("everything", everything, everything, eightTaps);

    for (int mode = 0; mode < 3; ++mode)
    {
        auto first = core;
        first.timeMode = mode;
        first.glideMs = 120.0f;
        first.delayTimeMs = 180.0f;
        auto second = first;
        second.delayTimeMs = 95.0f;
        static const char* names[] = { "repitch", "fade", "jump" };
        add (names[mode], first, second, noTaps());
    }

    auto normal = core;
    normal.reverbOn = true;
    normal.reverbSize = 0.85f;
    normal.reverbDamp = 0.2f;
    normal.reverbMix = 0.7f;
    auto normalChanged = normal;
    normalChanged.reverbSize = 0.3f;
    normalChanged.reverbDamp = 0.9f;
    add ("normal reverb", normal, normalChanged, noTaps());

    auto spring = core;
    spring.reverbOn = true;
    spring.springMode = true;
    spring.springCount = 3;
    spring.springTension = 0.2f;
    spring.springMix = 0.8f;
    auto springChanged = spring;
    springChanged.springCount = 1;
    springChanged.springTension = 0.9f;
    add ("spring reverb", spring, springChanged, noTaps());

    auto pingPong = core;
    pingPong.pingPong = true;
    pingPong.feedback = 0.9f;
    pingPong.filterType = 1;
    pingPong.drive = 0.8f;
    add ("ping-pong", pingPong, pingPong, defaultTaps());

    auto freeze = core;
    freeze.characterOn = true;
    freeze.wowFlutterAmount = 0.0f;
    auto frozen = freeze;
    frozen.freeze = true;
    add ("freeze", freeze, frozen, defaultTaps());

    auto reverse = core;
    reverse.characterOn = true;
    reverse.reverseEnabled = true;
    reverse.wowFlutterAmount = 0.0f;
    reverse.filterType = 2;
    add ("reverse", reverse, reverse, noTaps());

    auto wow = core;
    wow.characterOn = true;
    wow.wowFlutterAmount = 1.0f;
    wow.duckAmount = 0.8f;
    auto wowOff = wow;
    wowOff.characterOn = false;
    wowOff.toneOn = false;
    add ("wow", wow, wowOff, noTaps());
    return list;
}

// Noise for the first 0.4 s, then silence, so that the tails are heard too.
juce::AudioBuffer<float> makeInput()
{
    auto input = makeNoise (2, numSamples, 0.5f, 7);
    for (int c = 0; c < 2; ++c)
        input.clear (c, 19200, numSamples - 19200);
    return input;
}

std::vector<float> render (const Case& c)
{
    EngineRig rig (sampleRate, 2, blockSize);
    const auto input = makeInput();
    auto output = rig.run (slice (input, 0, changeAt), c.first, c.taps);
    const auto rest = rig.run (slice (input, changeAt, numSamples - changeAt), c.second, c.taps);

    std::vector<float> kept;
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < numSamples; k += keepEvery)
            kept.push_back (k < changeAt ? output.getSample (ch, k) : rest.getSample (ch, k - changeAt));
    return kept;
}

juce::File recording()
{
    return juce::File (__FILE__)
        .getParentDirectory()
        .getSiblingFile ("fixtures")
        .getChildFile ("engine/golden-output.f32");
}
} // namespace

TEST (EngineGolden, OutputStaysWithinAMillionthOfTheRecording)
{
    const auto all = cases();
    std::vector<float> rendered;
    for (const auto& c : all)
    {
        const auto kept = render (c);
        rendered.insert (rendered.end(), kept.begin(), kept.end());
    }

    if (std::getenv ("KESTROVA_RECORD_ENGINE_GOLDEN") != nullptr)
    {
        recording().getParentDirectory().createDirectory();
        ASSERT_TRUE (recording().replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
        GTEST_SKIP() << "recorded " << recording().getFullPathName();
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (recording().loadFileAsData (bytes)) << recording().getFullPathName();
    ASSERT_EQ (bytes.getSize(), rendered.size() * sizeof (float));
    const auto* expected = static_cast<const float*> (bytes.getData());

    const auto perCase = rendered.size() / all.size();
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].name);
        auto worst = 0.0f;
        size_t worstIndex = 0;
        for (size_t k = i * perCase; k < (i + 1) * perCase; ++k)
            if (std::abs (rendered[k] - expected[k]) > worst)
            {
                worst = std::abs (rendered[k] - expected[k]);
                worstIndex = k - i * perCase;
            }
        EXPECT_LE (worst, 1.0e-6f) << "at kept sample " << worstIndex;
    }
}

TEST (EngineGolden, SettingsGivenOnlyWhenTheyChangeGiveTheSameSamples)
{
    // The processor hands the engine settings only when a parameter moved; the engine then spends
    // nothing on them. That must be exactly what giving them at every block gives, sample for sample.
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto input = makeInput();

        EngineRig everyBlock (sampleRate, 2, blockSize);
        auto expected = everyBlock.run (slice (input, 0, changeAt), c.first, c.taps);
        const auto expectedRest = everyBlock.run (slice (input, changeAt, numSamples - changeAt), c.second, c.taps);

        EngineRig onChange (sampleRate, 2, blockSize);
        auto output = input;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            if (start == 0 || start == changeAt)
                onChange.engine.setSettings (start == 0 ? c.first : c.second);
            const auto length = juce::jmin (blockSize, numSamples - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
            onChange.engine.process (block, c.taps);
        }

        auto differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < numSamples; ++k)
            {
                const auto want = k < changeAt ? expected.getSample (ch, k) : expectedRest.getSample (ch, k - changeAt);
                differing += std::memcmp (&want, output.getReadPointer (ch) + k, sizeof (float)) != 0 ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
    }
}
