#include "Dsp/EngineRig.h"
#include "Dsp/MultiTap.h"
#include "Dsp/Vector/LargestMagnitude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace
{
constexpr int impulseAt = 100;

// Every non-zero output sample of a channel, as (index, value).
std::vector<std::pair<int, float>> echoesOf (const juce::AudioBuffer<float>& out, int channel)
{
    std::vector<std::pair<int, float>> echoes;
    for (int k = 0; k < out.getNumSamples(); ++k)
        if (out.getSample (channel, k) != 0.0f && k != impulseAt)
            echoes.emplace_back (k, out.getSample (channel, k));
    return echoes;
}
} // namespace

// A tap reads after the main read has moved the read position on, so a tap of D samples returns the
// input of D - 1 samples before. Taps are never fed back: one echo per tap.
TEST (MultiTap, TapAddsOneEchoAtItsTimeOnItsSide)
{
    auto taps = noTaps();
    taps[0] = { true, 250.0f, 1.0f, -1.0f };

    EngineRig rig;
    const auto out = rig.run (makeImpulse (2, 50000, impulseAt), echoOnlySettings (500.0f), taps);

    const std::vector<std::pair<int, float>> left{ { impulseAt + 11024, 1.0f }, { impulseAt + 22050, 1.0f } };
    const std::vector<std::pair<int, float>> right{ { impulseAt + 22050, 1.0f } };
    EXPECT_EQ (echoesOf (out, 0), left);
    EXPECT_EQ (echoesOf (out, 1), right);
}

TEST (MultiTap, ConstantPowerPanAndMonoGain)
{
    struct Case
    {
        int channels;
        float pan;
        float expectedLeft, expectedRight;
    };
    const Case cases[] = {
        { 2, 0.0f, 0.70710677f, 0.70710677f },
        { 2, 1.0f, 0.0f, 1.0f },
        { 2, 0.5f, std::cos (0.375f * juce::MathConstants<float>::pi),
          std::sin (0.375f * juce::MathConstants<float>::pi) },
        { 2, 7.0f, 0.0f, 1.0f }, // limited to the right
        { 1, -1.0f, 1.0f, 0.0f },
        { 1, 0.3f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, pan " << c.pan);
        auto taps = noTaps();
        taps[4] = { true, 100.0f, 0.8f, c.pan };
        EngineRig rig (44100.0, c.channels);
        auto s = echoOnlySettings (1000.0f);
        const auto out = rig.run (makeImpulse (c.channels, 10000, impulseAt), s, taps);

        const auto at = impulseAt + 4410 - 1;
        EXPECT_NEAR (out.getSample (0, at), 0.8f * c.expectedLeft, 1.0e-6f);
        if (c.channels == 2)
        {
            EXPECT_NEAR (out.getSample (1, at), 0.8f * c.expectedRight, 1.0e-6f);
        }
    }
}

// A tap at 0 ms reads the oldest sample of the line: delayBufferLength + 1 samples late.
TEST (MultiTap, TapAtZeroReadsTheOldestSample)
{
    auto taps = noTaps();
    taps[7] = { true, 0.0f, 1.0f, 0.0f };

    EngineRig rig (44100.0, 1);
    const auto length = rig.engine.getDelayBufferLength();
    ASSERT_EQ (length, 90405);
    rig.settle (echoOnlySettings (10.0f), taps);
    const auto out = rig.run (makeImpulse (1, length + 2000, impulseAt), echoOnlySettings (10.0f), taps);

    EXPECT_EQ (echoesOf (out, 0).size(), 2u);
    EXPECT_EQ (out.getSample (0, impulseAt + 441), 1.0f);
    EXPECT_EQ (out.getSample (0, impulseAt + length + 1), 1.0f);
}

// Tap values from a damaged state block or preset count as 0: no level, no time, centre pan; a
// level outside 0..1 is held to that range, so a huge one cannot overflow the echo.
TEST (MultiTap, ValuesThatAreNotNumbersCountAsZero)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    auto damaged = noTaps();
    damaged[0] = { true, 100.0f, nan, 0.0f };
    damaged[1] = { true, nan, 1.0f, inf };
    damaged[2] = { true, inf, 0.5f, nan };
    damaged[3] = { true, 200.0f, 1.0e30f, 0.0f };
    damaged[4] = { true, 250.0f, -3.0f, 0.0f };
    auto meant = noTaps();
    meant[0] = { true, 100.0f, 0.0f, 0.0f };
    meant[1] = { true, 0.0f, 1.0f, 0.0f };
    meant[2] = { true, 0.0f, 0.5f, 0.0f };
    meant[3] = { true, 200.0f, 1.0f, 0.0f };
    meant[4] = { true, 250.0f, 0.0f, 0.0f };

    const auto noise = makeNoise (2, 20000, 0.5f, 5);
    EngineRig a, b;
    const auto outDamaged = a.run (noise, echoOnlySettings (300.0f), damaged);
    const auto outMeant = b.run (noise, echoOnlySettings (300.0f), meant);
    for (int k = 0; k < noise.getNumSamples(); ++k)
        ASSERT_EQ (outDamaged.getSample (0, k), outMeant.getSample (0, k)) << k;
}

TEST (MultiTap, MetersFollowTheTapsAndDecayWhenOneIsSwitchedOff)
{
    auto taps = noTaps();
    taps[3] = { true, 50.0f, 0.5f, 0.0f };

    EngineRig rig;
    rig.run (makeNoise (2, 20000, 1.0f, 10), echoOnlySettings (300.0f), taps);
    const auto lit = rig.engine.getTapMeter (3);
    EXPECT_GT (lit, 0.3f);
    EXPECT_LE (lit, 0.5f);
    EXPECT_EQ (rig.engine.getTapMeter (0), 0.0f);

    // 0.25 s release: after 0.25 s switched off the meter is down to e^-1 of its level.
    taps[3].enabled = false;
    rig.run (makeSilence (2, 11025), echoOnlySettings (300.0f), taps);
    EXPECT_NEAR (rig.engine.getTapMeter (3), lit * std::exp (-1.0f), 0.02f);
}

// The taps' paired reads of a run (both channels of every tap, several reads per vector step) must add
// exactly what the reads one by one add, in tap order, and raise each tap's peak exactly as much, in
// the form this processor runs and in the form every processor runs: runs of every length around the
// vector widths, with one to eight taps.
TEST (MultiTap, PairedReadsOfARunAddWhatTheReadsOneByOneAdd)
{
    constexpr int maxCount = 40, reach = maxCount + 4 + 40;
    juce::Random random (21);
    std::array<float, 2 * reach> leftLine{}, rightLine{};

    for (int run = 0; run < 400; ++run)
    {
        SCOPED_TRACE (run);
        for (auto* line : { &leftLine, &rightLine })
            for (auto& v : *line)
                v = (random.nextFloat() - 0.5f) * (random.nextBool() ? 1.0f : 1.0e4f);
        const auto count = 1 + run % maxCount;
        const auto numTaps = 1 + run % numTapVoices;

        std::array<TapPairRead, numTapVoices> taps;
        std::array<const float*, numTapVoices> left, right;
        std::array<float, numTapVoices> expectedPeaks, runPeaks;
        for (int i = 0; i < numTaps; ++i)
        {
            taps[(size_t)i] = { LagrangeDelayLine::weightsFor (random.nextFloat() * 30.0f), random.nextFloat(),
                                random.nextFloat(), random.nextFloat() };
            left[(size_t)i] = leftLine.data() + reach + random.nextInt (40);
            right[(size_t)i] = rightLine.data() + reach + random.nextInt (40);
            expectedPeaks[(size_t)i] = runPeaks[(size_t)i] = random.nextFloat() * 100.0f;
        }

        float expected[2][maxCount];
        for (auto& channel : expected)
            for (auto& v : channel)
                v = random.nextFloat() - 0.5f;
        float sums[2][maxCount];
        std::copy (&expected[0][0], &expected[0][0] + 2 * maxCount, &sums[0][0]);

        for (int i = 0; i < numTaps; ++i)
        {
            const auto& tap = taps[(size_t)i];
            std::int32_t largestLeft = 0, largestRight = 0;
            for (int j = 0; j < count; ++j)
            {
                const auto l = LagrangeDelayLine::Cursor::runRead (left[(size_t)i], j, tap.weights);
                const auto r = LagrangeDelayLine::Cursor::runRead (right[(size_t)i], j, tap.weights);
                expected[0][j] += l * tap.level * tap.gainLeft;
                expected[1][j] += r * tap.level * tap.gainRight;
                largestLeft = std::max (largestLeft, magnitudeBits (l));
                largestRight = std::max (largestRight, magnitudeBits (r));
            }
            auto& peak = expectedPeaks[(size_t)i];
            peak = std::max (std::max (peak, fromMagnitudeBits (largestLeft) * tap.level),
                             fromMagnitudeBits (largestRight) * tap.level);
        }

        // The form the engine runs (every form is held to the one-sample one in tests/Dsp/Vector).
        Vector::Forms<TapPairRuns>::chosen() (taps.data(), numTaps, left.data(), right.data(), sums[0], sums[1], count,
                                              runPeaks.data());
        for (int i = 0; i < numTaps; ++i)
            EXPECT_EQ (runPeaks[(size_t)i], expectedPeaks[(size_t)i]) << "tap " << i;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < maxCount; ++j)
                ASSERT_EQ (sums[c][j], expected[c][j]) << c << " " << j;
    }
}
