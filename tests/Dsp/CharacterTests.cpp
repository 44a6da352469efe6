#include "Dsp/Ducker.h"
#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 44100.0;
constexpr int delay = 22050; // 500 ms
constexpr int settleLength = 4410;

EngineSettings characterSettings()
{
    auto s = echoOnlySettings (500.0f);
    s.characterOn = true;
    s.wowFlutterAmount = 0.0f;
    return s;
}
} // namespace

// The echo of a ramp gives the read delay: the main delay plus the two oscillators' offset.
TEST (WowFlutter, OffsetsTheReadDelayByTheTwoOscillators)
{
    constexpr float slope = 1.0e-5f;
    for (float amount : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (amount);
        auto s = characterSettings();
        s.wowFlutterAmount = amount;

        EngineRig rig;
        rig.settle (s);
        const auto out = rig.run (makeRamp (2, 70000, slope), s);

        // The oscillators have run since prepare, through the settling silence.
        double wowPhase = 0.0, flutterPhase = 0.0;
        const auto twoPi = juce::MathConstants<double>::twoPi;
        for (int k = 0; k < settleLength + 70000; ++k)
        {
            wowPhase += twoPi * 0.65 / fs;
            flutterPhase += twoPi * 7.5 / fs;
            wowPhase -= wowPhase > twoPi ? twoPi : 0.0;
            flutterPhase -= flutterPhase > twoPi ? twoPi : 0.0;

            const auto n = k - settleLength;
            if (n < 30000 || n % 97 != 0)
                continue;

            const auto ms = (0.6f * (float)std::sin (flutterPhase) + 3.5f * (float)std::sin (wowPhase)) * amount;
            const auto expectedDelay = delay + (double)(float)(ms * 0.001 * fs);
            ASSERT_NEAR (n - out.getSample (0, n) / slope, expectedDelay, 0.03) << n;
        }
    }
}

// With no feedback and the tone section off, the loop signal is the delayed input; reverse plays each
// 300 ms slice of it backwards during the next slice, with 5 ms fades, counted from prepare.
TEST (Reverse, PlaysEachSliceBackwardsOneSliceLate)
{
    constexpr int G = 13230, F = 220;
    constexpr float slope = 1.0e-5f;
    auto s = characterSettings();
    s.reverseEnabled = true;

    EngineRig rig;
    rig.settle (s);
    const auto input = makeRamp (2, 80000, slope);
    const auto out = rig.run (input, s);

    const auto delayed = [&] (int sinceInputStart)
    {
        const auto k = sinceInputStart - delay;
        return k >= 0 ? input.getSample (0, k) : 0.0f;
    };

    for (int n = 0; n < out.getNumSamples(); ++n)
    {
        const auto sincePrepare = n + settleLength;
        const auto slice = sincePrepare / G, i = sincePrepare % G;
        auto expected = 0.0f;
        if (slice > 0)
        {
            const auto e = i < F ? (float)i / (float)F : (i >= G - F ? (float)(G - i - 1) / (float)F : 1.0f);
            expected = e * delayed ((slice - 1) * G + (G - i - 1) - settleLength);
        }
        // The fully wet output is x + (w - x), within a rounding step of w while the ramp plays on.
        ASSERT_NEAR (out.getSample (0, n), expected, 3.0e-7f) << n;
    }
}

TEST (Reverse, TapsMoveTheirMetersButAreNotHeard)
{
    auto s = characterSettings();
    s.reverseEnabled = true;
    auto taps = noTaps();
    taps[2] = { true, 100.0f, 1.0f, 0.0f };

    EngineRig withTap, without;
    const auto noise = makeNoise (2, 40000, 0.5f, 2);
    const auto a = withTap.run (noise, s, taps);
    const auto b = without.run (noise, s);
    for (int k = 0; k < noise.getNumSamples(); ++k)
        ASSERT_EQ (a.getSample (0, k), b.getSample (0, k)) << k;

    EXPECT_GT (withTap.engine.getTapMeter (2), 0.1f);
    EXPECT_EQ (without.engine.getTapMeter (2), 0.0f);
}

// Frozen lines loop with the delay last read from them, whatever keeps coming in.
TEST (Freeze, LoopsTheLastReadPeriodAndShutsOutTheInput)
{
    struct Case
    {
        const char* name;
        bool characterOn;
        bool tapsOn;
        int expectedPeriod; // 0: not frozen
    };
    const Case cases[] = {
        { "no taps: main delay", true, false, delay },
        { "taps 1 and 3: tap 3", true, true, 24255 }, // 550 ms
        { "section off: no freeze", false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = characterSettings();
        s.characterOn = c.characterOn;
        s.feedback = 0.5f;
        auto taps = noTaps();
        if (c.tapsOn)
        {
            taps[0] = { true, 150.0f, 0.7f, 0.0f };
            taps[2] = { true, 550.0f, 0.5f, 0.0f };
        }

        EngineRig rig;
        rig.settle (s, taps);
        rig.run (makeNoise (2, 66150, 0.5f, 3), s, taps);

        auto frozen = s;
        frozen.freeze = true;
        const auto input = makeNoise (2, 88200, 1.0f, 4);
        const auto out = rig.run (input, frozen, taps);

        // The fully wet output is x + (w - x): the echo w within a rounding step. The lines take the
        // loop over 20 ms (what came in last fades into the loop, so its seam makes no click): the
        // head of the second pass is that crossfade, every sample after it repeats the pass before.
        const auto echo = [&] (int k) { return out.getSample (0, k); };
        const auto period = c.expectedPeriod > 0 ? c.expectedPeriod : delay;
        const auto crossfade = rig.samplesOf (20.0);
        auto largestDifference = 0.0f;
        for (int k = period + crossfade; k < out.getNumSamples(); ++k)
            largestDifference = std::max (largestDifference, std::abs (echo (k) - echo (k - period)));
        EXPECT_EQ (largestDifference<1.0e-6f, c.expectedPeriod> 0) << largestDifference;
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.1f);
    }
}

TEST (Ducker, FallsToTheFloorWithinMillisecondsAndRecoversWithTheReleaseConstant)
{
    Ducker ducker;
    ducker.prepare (fs);

    auto u = 1.0f;
    for (int k = 0; k < (int)(0.025 * fs); ++k)
        u = ducker.process (1.0f, 1.0f);
    EXPECT_EQ (u, 0.05f) << "about -26 dB at most";

    for (int k = 0; k < (int)(0.2 * fs); ++k)
        u = ducker.process (0.0f, 1.0f);
    EXPECT_NEAR (u, 1.0f - std::exp (-1.0f), 0.01f);
}

// The duck gain scales the echo while the dry input plays and lets it back with the 200 ms release.
TEST (Ducker, LowersTheEchoWhileTheInputPlays)
{
    auto s = characterSettings();
    s.duckAmount = 1.0f;

    EngineRig rig;
    rig.settle (s);
    // 1 s of full-scale input; its echo (also 1) shows the duck gain sample by sample.
    auto input = makeSilence (2, 2 * delay + 22050);
    for (int k = 0; k < 2 * delay; ++k)
        input.setSample (0, k, 1.0f);
    const auto out = rig.run (input, s);

    EXPECT_NEAR (out.getSample (0, 2 * delay - 1), 0.05f, 1.0e-6f) << "while the input plays";
    EXPECT_NEAR (out.getSample (0, 2 * delay + 8820), 1.0f - std::exp (-1.0f), 1.0e-3f) << "200 ms after it stopped";
}
