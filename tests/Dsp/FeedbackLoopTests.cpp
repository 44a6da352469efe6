/*
 * Checks what a signal meets on each trip round the feedback loop: gain, filter, drive, channel
 * crossing and level limit. The impulse tests settle a rig first so that no smoother is still
 * moving, then read the repeats at multiples of the delay after the impulse. Expected values come
 * from plain arithmetic or from the framework's own filters. The limiter is checked by itself
 * first, then inside a loop whose gain is above 1.
 */
#include "Dsp/EngineRig.h"
#include "Dsp/LoopLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int delay = 22050; // 500 ms at 44.1 kHz
// Repeat n of the impulse is expected at 100 + n * 22050, so the first three land on samples
// 22150, 44200 and 66250.
constexpr int impulseAt = 100;
} // namespace

TEST (FeedbackLoop, ToneOffLeavesAPlainGainInTheLoop)
{
    auto s = echoOnlySettings (500.0f);
    s.feedback = 0.5f;
    s.drive = 1.0f;   // would bend the repeats if the tone section were on
    s.filterType = 1; // and so would the high pass
    s.toneOn = false;

    EngineRig rig;
    rig.settle (s);
    const auto out = rig.run (makeImpulse (2, 4 * delay, impulseAt), s);
    // The first repeat has not met the feedback gain yet, hence the exponent repeat - 1: 1, 0.5,
    // 0.25.
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        SCOPED_TRACE (repeat);
        EXPECT_FLOAT_EQ (out.getSample (0, impulseAt + repeat * delay), std::pow (0.5f, (float)(repeat - 1)));
        // A zero right after the repeat shows that neither a filter tail nor interpolation has
        // spread the impulse over its neighbours.
        EXPECT_EQ (out.getSample (0, impulseAt + repeat * delay + 1), 0.0f);
    }
}

// The first repeat is the clean delayed input; the second has passed the filter and the drive once,
// scaled by the feedback gain.
TEST (FeedbackLoop, SecondRepeatIsTheFilteredAndDrivenFirst)
{
    struct Case
    {
        int filterType;
        float toneHz;
        float drive;
    };
    const Case cases[] = { { 0, 2000.0f, 0.0f }, { 1, 500.0f, 0.0f },  { 2, 1000.0f, 0.0f },
                           { 3, 200.0f, 0.0f },  { 0, 8000.0f, 1.0f }, { 3, 3000.0f, 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.filterType << " drive " << c.drive);
        auto s = echoOnlySettings (500.0f);
        s.feedback = 0.8f;
        s.toneOn = true;
        s.filterType = c.filterType;
        s.toneHz = c.toneHz;
        s.drive = c.drive;

        EngineRig rig;
        rig.settle (s);
        // The buffer ends with the last of the 64 samples compared below, so a longer comparison
        // needs a longer input.
        const auto out = rig.run (makeImpulse (2, 2 * delay + impulseAt + 64, impulseAt), s);

        // The reference: the framework's own filter on the first repeat, then the drive curve.
        std::vector<float> filtered (64);
        const juce::dsp::ProcessSpec spec{ 44100.0, 64, 1 };
        if (c.filterType == 3)
        {
            juce::dsp::IIR::Filter<float> notch (
                juce::dsp::IIR::Coefficients<float>::makeNotch (44100.0, c.toneHz, 1.0f));
            for (int j = 0; j < 64; ++j)
                filtered[(size_t)j] = notch.processSample (j == 0 ? 1.0f : 0.0f);
        }
        else
        {
            using T = juce::dsp::StateVariableTPTFilterType;
            const T types[] = { T::lowpass, T::highpass, T::bandpass };
            juce::dsp::StateVariableTPTFilter<float> filter;
            filter.prepare (spec);
            filter.setType (types[c.filterType]);
            filter.setResonance (0.5f);
            filter.setCutoffFrequency (c.toneHz);
            for (int j = 0; j < 64; ++j)
                filtered[(size_t)j] = filter.processSample (0, j == 0 ? 1.0f : 0.0f);
        }

        EXPECT_EQ (out.getSample (0, impulseAt + delay), 1.0f) << "first repeat is clean";
        // Steepness of the drive curve: 1 at drive 0, 2 at 0.5 and 5 at 1. Dividing by tanh (k)
        // keeps an input of 1 at 1, and at drive 0 the blend gives back z unchanged.
        const auto k = 1.0f + 4.0f * c.drive * c.drive;
        for (int j = 0; j < 64; ++j)
        {
            const auto z = filtered[(size_t)j];
            const auto driven = z + c.drive * (std::tanh (k * z) / std::tanh (k) - z);
            // The 0.8 multiplies the driven value, not the curve's input; with drive on, the two
            // orders give different results.
            ASSERT_NEAR (out.getSample (0, impulseAt + 2 * delay + j), 0.8f * driven, 1.0e-6f) << j;
        }
    }
}

TEST (FeedbackLoop, PingPongBouncesLeftRightLeft)
{
    auto s = echoOnlySettings (500.0f);
    s.feedback = 0.5f;
    s.pingPong = true;

    EngineRig rig;
    rig.settle (s);
    auto input = makeSilence (2, 4 * delay);
    input.setSample (0, impulseAt, 1.0f);
    const auto out = rig.run (input, s);

    // Rows are repeats, columns are left and right. Only the left channel is fed, so the echo
    // changes side on each pass and halves: 1 left, 0.5 right, 0.25 left.
    const float expected[3][2] = { { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 0.25f, 0.0f } };
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        SCOPED_TRACE (repeat);
        EXPECT_FLOAT_EQ (out.getSample (0, impulseAt + repeat * delay), expected[repeat - 1][0]);
        EXPECT_FLOAT_EQ (out.getSample (1, impulseAt + repeat * delay), expected[repeat - 1][1]);
    }
}

TEST (FeedbackLoop, PingPongChangesNothingInMono)
{
    auto plain = echoOnlySettings (500.0f);
    plain.feedback = 0.7f;
    plain.toneOn = true;
    auto crossed = plain;
    crossed.pingPong = true;

    const auto noise = makeNoise (1, 3 * delay, 0.5f, 4);
    // Neither engine is settled: both start fresh on the same noise, so start-up smoothing is the
    // same in both and exact equality still holds.
    EngineRig a (44100.0, 1), b (44100.0, 1);
    const auto outA = a.run (noise, plain);
    const auto outB = b.run (noise, crossed);
    for (int k = 0; k < noise.getNumSamples(); ++k)
        ASSERT_EQ (outA.getSample (0, k), outB.getSample (0, k)) << k;
}

TEST (LoopLimiter, PassesEveryLevelUpToTheKneeAndBendsTheRestUnderTheCeiling)
{
    for (float x : { 0.0f, 1.0e-30f, 0.5f, -1.0f, 3.999f, 4.0f, -4.0f })
        EXPECT_EQ (LoopLimiter::limit (x), x) << x;

    auto previous = LoopLimiter::kneeStart;
    // Steps of 10 % from just above the knee; each result must be no lower than the last, so the
    // curve never folds back.
    for (float x = 4.01f; x < 100.0f; x *= 1.1f)
    {
        const auto y = LoopLimiter::limit (x);
        EXPECT_GE (y, previous) << x;
        EXPECT_LE (y, x) << x;
        EXPECT_LE (y, LoopLimiter::ceiling) << x;
        EXPECT_EQ (LoopLimiter::limit (-x), -y) << x;
        previous = y;
    }

    EXPECT_EQ (LoopLimiter::limit (std::numeric_limits<float>::infinity()), LoopLimiter::ceiling);
    EXPECT_EQ (LoopLimiter::limit (-std::numeric_limits<float>::infinity()), -LoopLimiter::ceiling);
    // NaN becomes silence rather than the ceiling, so that one bad value does not keep circulating
    // in the loop.
    EXPECT_EQ (LoopLimiter::limit (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// Without the ceiling this loop grows by 1.3 per pass and overflows within a few minutes.
TEST (LoopLimiter, RunawayLoopStaysFiniteAndUnderTheCeilingForAMinute)
{
    struct Case
    {
        const char* name;
        bool toneOn;
        float drive;
    };
    const Case cases[] = { { "tone off", false, 0.0f }, { "low pass, no drive", true, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = echoOnlySettings (500.0f);
        s.feedback = 1.3f;
        s.toneOn = c.toneOn;
        s.drive = c.drive;

        EngineRig rig (44100.0, 2, 1024);
        rig.settle (s);
        rig.run (makeNoise (2, 44100, 0.5f, 9), s);

        auto peak = 0.0f;
        // Tracked apart from the peak because std::max keeps the old peak when its second argument
        // is NaN.
        bool finite = true;
        for (int second = 0; second < 60; ++second)
        {
            // The engine keeps its state between runs, so the loop feeds only on itself here:
            // about 120 passes in 60 s, which at 1.3 each would be a growth of more than 10^13.
            const auto out = rig.run (makeSilence (2, 44100), s);
            finite = finite && allFinite (out);
            peak = std::max (peak, out.getMagnitude (0, out.getNumSamples()));
        }
        EXPECT_TRUE (finite);
        EXPECT_LE (peak, LoopLimiter::ceiling);
        EXPECT_GT (peak, LoopLimiter::kneeStart) << "the loop did run away";
    }
}
