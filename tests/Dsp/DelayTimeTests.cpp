/*
 * Measures where the main delay reads from, using signals whose echo reveals the position: an
 * impulse for a fixed time, a ramp for a moving one, noise for exact equality. Each test settles
 * an EngineRig on the starting settings, then runs the signal through the same rig, because a
 * change of time only shows against the state left by earlier runs. Time modes 0, 1 and 2 are
 * repitch, fade and jump.
 */
#include "Dsp/EngineRig.h"
#include "Dsp/SettingsCooking.h"

#include <gtest/gtest.h>

TEST (MainDelay, EchoLandsOnTheSampleOfItsTime)
{
    struct Case
    {
        float division;
        double bpm;
        double sampleRate;
        int expectedDelay;
    };
    // A 1/16 triplet at 120 BPM is 500 / 4 * 2/3 = 83.33 ms, or 3675 samples at 44.1 kHz. The last
    // row would need 105840 samples, more than the buffer holds.
    const Case cases[] = {
        { 6.0f, 120.0, 44100.0, 22050 }, // 1/4 at 120 BPM: 500 ms
        { 0.0f, 120.0, 44100.0, 3675 },  // 1/16T at 120 BPM: 83.33 ms
        { 5.0f, 90.0, 48000.0, 24000 },  // 1/8D at 90 BPM: 500 ms
        { 8.0f, 100.0, 44100.0, 90404 }, // 1/1 at 100 BPM, 2400 ms: limited to the buffer, 90405 - 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedDelay);
        RawParameterValues raw;
        raw.noteDivision = c.division;
        const auto settings = echoOnlySettings (cookSettings (raw, c.bpm).delayTimeMs);

        EngineRig rig (c.sampleRate);
        EXPECT_EQ (rig.engine.getDelayBufferLength(), (int)std::ceil (2.05 * c.sampleRate));
        rig.settle (settings);
        // The impulse starts at sample 1000, and the run leaves 1000 samples after the expected
        // echo, so a late echo would still be found as a wrong peak.
        const auto out = rig.run (makeImpulse (2, c.expectedDelay + 2000, 1000), settings);
        EXPECT_EQ (peakIndex (out, 0), 1000 + c.expectedDelay);
        EXPECT_EQ (peakIndex (out, 1), 1000 + c.expectedDelay);
        EXPECT_NEAR (out.getSample (0, 1000 + c.expectedDelay), 1.0f, 1.0e-3f);
    }
}

// The echo of a ramp gives the read delay of every sample; the time changes from 500 to 250 ms at
// sample 44100 of the run.
TEST (MainDelay, JumpAndRepitchMoveTheReadDelayAsSpecified)
{
    constexpr double fs = 44100.0;
    constexpr float slope = 1.0e-5f;
    constexpr int change = 44100, length = 60000;
    const auto ramp = makeRamp (2, length, slope);

    const auto readDelays = [&] (int mode)
    {
        EngineRig rig (fs, 2, 441);
        auto before = echoOnlySettings (500.0f);
        before.timeMode = mode;
        before.glideMs = 100.0f;
        auto after = before;
        after.delayTimeMs = 250.0f;

        rig.settle (before);
        auto out = rig.run (slice (ramp, 0, change), before);
        auto rest = rig.run (slice (ramp, change, length - change), after);
        std::vector<double> delays;
        for (int k = 0; k < length; ++k)
        {
            const auto y = k < change ? out.getSample (0, k) : rest.getSample (0, k - change);
            // The output is slope * (k - delay), solved here for the delay: at k = 44099 a value
            // of 0.22049 means 22049 samples of ramp, so a delay of 22050. This holds only once k
            // has reached the delay; before that the read finds the settling silence.
            delays.push_back (k - (double)y / slope);
        }
        return delays;
    };

    const auto jump = readDelays (2);
    EXPECT_NEAR (jump[change - 1], 22050.0, 0.02);
    EXPECT_NEAR (jump[change], 11025.0, 0.02) << "halves the delay at the next sample";

    // 100 ms glide: floor (0.1 fs) = 4410 samples, the delay falling 2.5 samples per sample, so the
    // echo plays 3.5 times faster meanwhile.
    const auto repitch = readDelays (0);
    EXPECT_NEAR (repitch[change - 1], 22050.0, 0.02);
    // The first sample after the change has already moved one step, hence j + 1. At j = 4408 the
    // delay is still 11027.5, and the next sample completes the glide.
    for (int j : { 0, 1, 1000, 4408 })
        EXPECT_NEAR (repitch[(size_t)(change + j)], 22050.0 - 2.5 * (j + 1), 0.02) << j;
    EXPECT_NEAR (repitch[change + 4409], 11025.0, 0.02);
    EXPECT_NEAR (repitch[change + 5000], 11025.0, 0.02);
}

TEST (MainDelay, FadeCrossfadesBothEchoesAtComplementaryLevels)
{
    constexpr int change = 44100, ramp = 4410;
    const int oldEchoAt = change + 1000, newEchoAt = change + 3000;

    // One impulse reaches the old position inside the crossfade, another the new position.
    auto input = makeSilence (2, change + 8000);
    // Each impulse can sound only once in the checked stretch. The first passes the new position
    // before the change, at 23050 + 11025 = 34075; the second would reach the old one at 36075 +
    // 22050 = 58125, after the end at 52100.
    input.setSample (0, oldEchoAt - 22050, 1.0f);
    input.setSample (0, newEchoAt - 11025, 1.0f);

    EngineRig rig (44100.0, 2, 441);
    auto before = echoOnlySettings (500.0f);
    before.timeMode = 1;
    before.glideMs = 100.0f;
    auto after = before;
    after.delayTimeMs = 250.0f;
    rig.settle (before);
    rig.run (slice (input, 0, change), before);
    const auto out = rig.run (slice (input, change, 8000), after);

    // Level of the new echo, j samples after the change: 1001 / 4410 = 0.227 at j = 1000, which
    // leaves the old echo at 0.773.
    const auto x = [] (int j) { return (j + 1) / (float)ramp; };
    EXPECT_NEAR (out.getSample (0, 1000), 1.0f - x (1000), 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 3000), x (3000), 1.0e-4f);

    // Nothing else sounds: each position is read only at its own level.
    for (int k = 0; k < 8000; ++k)
    {
        if (k != 1000 && k != 3000)
        {
            ASSERT_EQ (out.getSample (0, k), 0.0f) << k;
        }
    }
}

TEST (MainDelay, FadeIgnoresAChangeOfHalfASampleOrLess)
{
    struct Case
    {
        double deltaSamples;
        bool expectSameOutput;
    };
    const Case cases[] = { { 0.4, true }, { 0.6, false } };

    // The noise must outlast the 22050-sample delay, or both outputs would hold nothing but
    // silence and always match.
    const auto noise = makeNoise (2, 30000, 0.5f, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.deltaSamples);
        auto steady = echoOnlySettings (500.0f);
        steady.timeMode = 1;
        auto jittered = steady;
        // Converts samples to milliseconds at 44.1 per ms: 0.4 of a sample more gives about
        // 500.009 ms.
        jittered.delayTimeMs = (float)((22050.0 + c.deltaSamples) / 44.1);

        EngineRig a, b;
        a.settle (steady);
        b.settle (steady);
        const auto outA = a.run (noise, steady);
        const auto outB = b.run (noise, jittered);

        bool same = true;
        for (int k = 0; k < noise.getNumSamples(); ++k)
            same = same && outA.getSample (0, k) == outB.getSample (0, k);
        EXPECT_EQ (same, c.expectSameOutput);
    }
}
