// The engine's own delay lines and filters stand in for the framework's, so they must agree with
// them bit for bit.
#include "Dsp/DriveCurve.h"
#include "Dsp/IntegerDelayLine.h"
#include "Dsp/LagrangeDelayLine.h"
#include "Dsp/NotchFilter.h"
#include "Dsp/StateVariableFilter.h"
#include "Dsp/WowFlutter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::dsp::ProcessSpec monoSpec (double sampleRate)
{
    return { sampleRate, 512, 1 };
}
} // namespace

// This framework release keeps one sample fewer in the ring than the newer ones; asked for one more
// sample of maximum delay it holds the same ring, so the two must then agree read for read.
TEST (LagrangeDelayLine, ReadsExactlyLikeTheFrameworkLineWithTheNewerRing)
{
    constexpr int maxDelay = 300;
    LagrangeDelayLine line;
    line.setMaximumDelayInSamples (maxDelay);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> reference;
    reference.prepare (monoSpec (44100.0));
    reference.setMaximumDelayInSamples (maxDelay + 1);

    juce::Random random (7);
    for (int k = 0; k < 5000; ++k)
    {
        SCOPED_TRACE (k);
        // Main read (advancing), then two tap reads that do not advance, then the write: the order of
        // one sample in the engine. Delays cover 0, the fractional range and the maximum.
        const float delays[] = { random.nextFloat() * maxDelay, (float)random.nextInt (maxDelay + 1),
                                 random.nextFloat() * 3.0f };
        ASSERT_EQ (line.popSample (delays[0], true), reference.popSample (0, delays[0], true));
        for (int t = 1; t < 3; ++t)
            ASSERT_EQ (line.read (LagrangeDelayLine::weightsFor (delays[t])),
                       reference.popSample (0, delays[t], false));

        const auto sample = random.nextFloat() * 2.0f - 1.0f;
        line.pushSample (sample);
        reference.pushSample (0, sample);
    }

    line.setDelay ((float)maxDelay);
    EXPECT_EQ (line.getDelay(), (float)maxDelay);
    line.setDelay (1.0e9f);
    EXPECT_EQ (line.getDelay(), (float)maxDelay) << "limited to the maximum";
}

TEST (IntegerDelayLine, ReadsExactlyLikeTheFrameworkLineWithoutInterpolation)
{
    constexpr int maxDelay = 100;
    IntegerDelayLine line;
    line.setMaximumDelayInSamples (maxDelay);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> reference;
    reference.prepare (monoSpec (44100.0));
    reference.setMaximumDelayInSamples (maxDelay + 1);

    juce::Random random (3);
    for (int k = 0; k < 3000; ++k)
    {
        if (k % 100 == 0)
        {
            const auto delay = random.nextFloat() * maxDelay;
            line.setDelay (delay);
            reference.setDelay (delay);
        }
        ASSERT_EQ (line.popSample(), reference.popSample (0)) << k;
        const auto sample = random.nextFloat();
        line.pushSample (sample);
        reference.pushSample (0, sample);
    }
}

TEST (StateVariableFilter, FiltersExactlyLikeTheFrameworkFilter)
{
    using Ref = juce::dsp::StateVariableTPTFilterType;
    using Own = StateVariableFilter::Type;
    struct Case
    {
        Ref reference;
        Own own;
        float cutoffHz;
        double sampleRate;
    };
    const Case cases[] = {
        { Ref::lowpass, Own::lowpass, 2000.0f, 44100.0 },
        { Ref::highpass, Own::highpass, 200.0f, 48000.0 },
        { Ref::bandpass, Own::bandpass, 8000.0f, 22050.0 },
        { Ref::lowpass, Own::lowpass, 8000.0f, 192000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cutoffHz);
        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare (monoSpec (c.sampleRate));
        reference.setType (c.reference);
        reference.setResonance (0.5f);
        reference.setCutoffFrequency (c.cutoffHz);

        StateVariableFilter own;
        own.setResonance (0.5f);
        own.prepare (c.sampleRate);
        own.setType (c.own);
        own.setCutoffFrequency (c.cutoffHz);

        juce::Random random (11);
        for (int k = 0; k < 2000; ++k)
        {
            const auto x = random.nextFloat() * 2.0f - 1.0f;
            ASSERT_EQ (own.processSample (1, x), reference.processSample (0, x)) << k;
        }
    }
}

TEST (NotchFilter, UsesTheFrameworkNotchWithLimitedFrequencyAndRate)
{
    struct Case
    {
        float toneHz;
        double sampleRate;
        float expectedF0;
        double expectedDesignRate;
    };
    const Case cases[] = {
        { 200.0f, 44100.0, 200.0f, 44100.0 },
        { 8000.0f, 22050.0, 8000.0f, 22050.0 },
        { 10.0f, 48000.0, 20.0f, 48000.0 },              // below 20 Hz
        { 8000.0f, 16000.0, 0.45f * 16000.0f, 16000.0 }, // above 0.45 of the rate
        { 500.0f, 800.0, 0.45f * 800.0f, 1000.0 },       // design rate at least 1000 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.toneHz);
        const auto coefficients = makeLoopNotchCoefficients (c.toneHz, c.sampleRate);
        auto referenceCoefficients =
            juce::dsp::IIR::Coefficients<float>::makeNotch (c.expectedDesignRate, c.expectedF0, 1.0f);
        juce::dsp::IIR::Filter<float> reference (referenceCoefficients);
        NotchFilter own;

        juce::Random random (5);
        for (int k = 0; k < 1000; ++k)
        {
            const auto x = random.nextFloat() * 2.0f - 1.0f;
            ASSERT_EQ (own.processSample (coefficients, x), reference.processSample (x)) << k;
        }
    }

    // The coefficients as written out: n = 1 / tan (pi f0 / fN), c = 1 / (1 + n + n^2).
    const auto n = 1.0f / std::tan (juce::MathConstants<float>::pi * 200.0f / 44100.0f);
    const auto c = 1.0f / (1.0f + n + n * n);
    const auto coefficients = makeLoopNotchCoefficients (200.0f, 44100.0);
    EXPECT_FLOAT_EQ (coefficients[0], c * (1.0f + n * n));
    EXPECT_FLOAT_EQ (coefficients[1], 2.0f * c * (1.0f - n * n));
    EXPECT_FLOAT_EQ (coefficients[3], coefficients[1]);
    EXPECT_FLOAT_EQ (coefficients[4], c * (1.0f - n + n * n));
}

// The drive's tanh is an approximation; it must stay within a fraction of a millionth of the exact
// single-precision curve for every input, and the run the engine makes must match the one-sample
// expression bit for bit.
TEST (DriveCurve, StaysWithinAFractionOfAMillionthOfTheExactCurve)
{
    constexpr int runLength = 37; // whole vectors and a rest
    const auto amount = 0.7f;
    juce::Random random (3);

    for (const auto k : { 1.0f, 1.16f, 2.0f, 5.0f })
    {
        SCOPED_TRACE (k);
        const auto tanhOfK = std::tanh (k);
        auto largest = 0.0;
        float z[runLength], m[runLength], run[runLength];
        int filled = 0;
        for (float x = -40.0f; x <= 40.0f; x += 3.1e-5f)
        {
            const auto exact = std::tanh (x) / tanhOfK;
            const auto approx = DriveCurve::shape (x, tanhOfK);
            largest = std::max (largest, std::abs ((double)approx - (double)exact));

            z[filled] = x / k;
            m[filled++] = random.nextFloat();
            if (filled < runLength)
                continue;

            filled = 0;
            // The form the engine runs (every form is held to the one-sample one in tests/Dsp/Vector).
            Vector::Forms<DriveCurve::Blend>::chosen() (z, m, run, runLength, k, tanhOfK, amount);
            for (int j = 0; j < runLength; ++j)
            {
                const auto one = z[j] + m[j] * amount * (DriveCurve::shape (k * z[j], tanhOfK) - z[j]);
                ASSERT_EQ (run[j], one) << z[j];
            }
        }
        EXPECT_LT (largest, 4.0e-7) << "largest difference";
        RecordProperty ("largestDifference", juce::String (largest, 10).toStdString());
    }
}

// A run of reads or writes at once must be what the same reads and writes make one by one, wherever
// the run starts: across the end of the ring, with the four points on either side of it or split.
TEST (LagrangeDelayLine, RunsOfReadsAndWritesEqualSingleOnesAcrossTheRingsEnd)
{
    constexpr int maxDelay = 40;
    juce::Random random (11);
    for (int run = 0; run < 2000; ++run)
    {
        SCOPED_TRACE (run);

        // Two lines with the same contents and positions: one takes the run one by one, the other
        // at once.
        const auto pushes = random.nextInt (3 * maxDelay), advances = random.nextInt (3 * maxDelay);
        const auto seed = random.nextInt64();
        LagrangeDelayLine lines[2];
        for (auto& line : lines)
        {
            line.setMaximumDelayInSamples (maxDelay);
            juce::Random history (seed);
            for (int k = 0; k < pushes; ++k)
                line.pushSample (history.nextFloat() - 0.5f);
            for (int k = 0; k < advances; ++k)
                line.advance();
        }

        const auto count = 1 + random.nextInt (32);
        const auto weights = LagrangeDelayLine::weightsFor (random.nextFloat() * maxDelay);
        float values[32];
        for (int j = 0; j < count; ++j)
            values[j] = random.nextFloat();

        auto single = lines[0].getCursor();
        float one[32];
        for (int j = 0; j < count; ++j)
        {
            one[j] = single.read (weights);
            single.advance();
        }
        for (int j = 0; j < count; ++j)
            single.push (values[j]);

        auto together = lines[1].getCursor();
        float all[32];
        together.readRun (weights, all, count);
        together.pushRun (values, count);

        for (int j = 0; j < count; ++j)
            ASSERT_EQ (all[j], one[j]) << j;
        ASSERT_EQ (together.readPos, single.readPos);
        ASSERT_EQ (together.writePos, single.writePos);
        ASSERT_EQ (lines[1].contents(), lines[0].contents());
    }
}

// The wow/flutter offsets come from a series instead of the library's sin; as floats they must be
// the library's values, but for the odd last-place rounding of a double that sits on a float's edge.
TEST (WowFlutter, SineMatchesTheLibrarysAsFloats)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    int differing = 0, samples = 0;
    auto largest = 0.0;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto hz : { 0.65, 7.5 })
        {
            const auto increment = twoPi * hz / rate;
            auto phase = 0.0;
            for (int k = 0; k < 400000; ++k, ++samples)
            {
                phase += increment;
                if (phase > twoPi)
                    phase -= twoPi;
                const auto exact = std::sin (phase);
                const auto approx = WowFlutter::sine (phase);
                largest = std::max (largest, std::abs (approx - exact));
                differing += static_cast<float> (approx) != static_cast<float> (exact) ? 1 : 0;
            }
        }
    EXPECT_LT (largest, 1.0e-15);
    EXPECT_LT (differing, samples / 100000) << differing << " of " << samples;
}
