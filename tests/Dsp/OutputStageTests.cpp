/*
 * Checks the last steps of the engine: the dry/wet mix, the output gain with its ramp, and the
 * meters. Two helpers switch on many features at once, so that a leak from the wet path or a value
 * that is not finite would show. Exact comparisons of level come after a settle, because the gain
 * moves gradually to a new target.
 */
#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

namespace
{
// Every section on, taps as a new plug-in has them.
EngineSettings busySettings()
{
    EngineSettings s;
    s.feedback = 1.1f;
    s.characterOn = true;
    s.wowFlutterAmount = 1.0f;
    s.reverseEnabled = true;
    s.duckAmount = 0.7f;
    s.pingPong = true;
    s.filterType = 3;
    s.springMode = true;
    s.springCount = 3;
    s.springMix = 0.8f;
    return s;
}

TapSettingsSet someTaps()
{
    auto taps = noTaps();
    // Times run from 150 to 1350 ms in steps of 200, alternating left and right; tap 7 stays off.
    for (int i = 0; i < 7; ++i)
        taps[(size_t)i] = { true, 150.0f + 200.0f * (float)i, 0.6f, i % 2 == 0 ? -0.4f : 0.4f };
    return taps;
}
} // namespace

TEST (OutputStage, DryWetZeroGivesTheInputTimesTheGain)
{
    auto s = busySettings();
    s.dryWet = 0.0f;
    s.outputGain = 0.5f;

    EngineRig rig;
    rig.settle (s, someTaps());
    const auto noise = makeNoise (2, 50000, 0.9f, 8);
    const auto out = rig.run (noise, s, someTaps());
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < noise.getNumSamples(); ++k)
            ASSERT_EQ (out.getSample (c, k), noise.getSample (c, k) * 0.5f) << c << " " << k;
}

TEST (OutputStage, GainRampTakesFloorOfTwentyMillisecondsOfSamples)
{
    auto s = echoOnlySettings();
    s.dryWet = 0.0f;

    EngineRig rig;
    rig.settle (s);
    s.outputGain = 2.0f;
    const auto out = rig.run (makeRamp (2, 2000, 1.0e-3f), s);

    // The input at sample k is k * 0.001, so dividing by it gives the gain; k = 0 would divide
    // zero by zero.
    const auto gainAt = [&] (int k) { return out.getSample (0, k) / (1.0e-3f * (float)k); };
    // 20 ms is 882 samples, so sample k has gain 1 + (k + 1) / 882.
    EXPECT_NEAR (gainAt (1), 1.0f + 2.0f / 882.0f, 1.0e-4f);
    EXPECT_LT (gainAt (880), 2.0f);
    EXPECT_EQ (out.getSample (0, 881), 2.0f * (1.0e-3f * 881.0f)) << "882nd sample at the new gain";
    EXPECT_EQ (out.getSample (0, 1500), 2.0f * (1.0e-3f * 1500.0f));
}

TEST (OutputStage, EveryFeatureOnStaysFiniteAndMovesTheMeters)
{
    EngineRig rig;
    // Two seconds of noise outlast the latest tap at 1350 ms, so all seven meters can move.
    const auto out = rig.run (makeNoise (2, 88200, 1.0f, 12), busySettings(), someTaps());
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (rig.engine.getWetMeter(), 0.0f);
    EXPECT_LE (rig.engine.getWetMeter(), 1.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_GT (rig.engine.getTapMeter (i), 0.0f) << i;
    EXPECT_EQ (rig.engine.getTapMeter (7), 0.0f);
}
