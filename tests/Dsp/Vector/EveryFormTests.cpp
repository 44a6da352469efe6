// Every form of every kernel the signal floor runs through the vector wing, held bit for bit to its
// one-sample form on the same inputs: the eight-lane form this processor may run, and the four-lane
// form that processors without it (and every Windows build) run.
#include "Dsp/CombBank.h"
#include "Dsp/DriveCurve.h"
#include "Dsp/MultiTap.h"
#include "Dsp/SpringReverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Inputs
{
    explicit Inputs (int trial) : random (static_cast<unsigned> (1000 + trial)) {}

    float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }
    int integer (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

    std::vector<float> samples (std::size_t count, float reach)
    {
        std::vector<float> values (count);
        for (auto& v : values)
            v = uniform (-reach, reach);
        return values;
    }

    std::mt19937 random;
};

// Each case makes a kernel's inputs for a trial, runs one form on them and gives back everything the
// form wrote; the same trial makes the same inputs. Runs of every length up to a few vectors and a
// rest, so that every narrower form takes a remainder.
struct DriveBlendCase
{
    using Forms = Vector::Forms<DriveCurve::Blend>;

    static std::vector<float> run (Forms::Function form, int trial)
    {
        Inputs in (trial);
        const auto count = trial % 41;
        const auto amount = in.uniform (0.0f, 1.0f);
        const auto k = DriveCurve::steepness (amount);
        const auto z = in.samples (41, 3.0f), m = in.samples (41, 1.0f);
        std::vector<float> out (41, 0.0f);
        form (z.data(), m.data(), out.data(), count, k, std::tanh (k), amount);
        return out;
    }
};

struct TapPairRunsCase
{
    using Forms = Vector::Forms<TapPairRuns>;

    static std::vector<float> run (Forms::Function form, int trial)
    {
        constexpr int maxCount = 40, reach = maxCount + 4 + 40;
        Inputs in (trial);
        const auto count = 1 + trial % maxCount;
        const auto numTaps = 1 + trial % numTapVoices;
        const auto left = in.samples (2 * reach, 1.0e3f), right = in.samples (2 * reach, 1.0f);

        std::array<TapPairRead, numTapVoices> taps;
        std::array<const float*, numTapVoices> lefts, rights;
        std::vector<float> written (2 * maxCount + numTapVoices);
        for (int i = 0; i < numTaps; ++i)
        {
            taps[(size_t)i] = { LagrangeDelayLine::weightsFor (in.uniform (0.0f, 30.0f)), in.uniform (0.0f, 1.0f),
                                in.uniform (0.0f, 1.0f), in.uniform (0.0f, 1.0f) };
            lefts[(size_t)i] = left.data() + reach + in.integer (0, 39);
            rights[(size_t)i] = right.data() + reach + in.integer (0, 39);
        }
        for (auto& v : written)
            v = in.uniform (0.0f, 10.0f);

        auto* sums = written.data();
        form (taps.data(), numTaps, lefts.data(), rights.data(), sums, sums + maxCount, count, sums + 2 * maxCount);
        return written;
    }
};

struct SpringRunsCase
{
    using Forms = Vector::Forms<SpringRuns>;

    static std::vector<float> run (Forms::Function form, int trial)
    {
        constexpr int maxLength = 64, linesPerChain = SpringRuns<Vector::OneSample>::linesPerChain;
        constexpr int maxLines = SpringReverb::maxChains * linesPerChain;
        Inputs in (trial);
        const auto length = 1 + trial % maxLength;
        const auto numChains = 1 + trial % SpringReverb::maxChains;
        const auto reads = in.samples (maxLines * maxLength, 1.0f);
        const auto input = in.samples (maxLength, 1.0f);

        // Every line's writes, then the sum of the tanks.
        auto written = in.samples (maxLines * maxLength + maxLength, 1.0f);
        std::array<SpringRunLine, maxLines> lines;
        for (int i = 0; i < maxLines; ++i)
            lines[(size_t)i] = { reads.data() + i * maxLength, written.data() + i * maxLength };
        std::array<SpringGains, SpringReverb::maxChains> gains;
        for (auto& g : gains)
            g = { in.uniform (0.3f, 0.7f), in.uniform (0.3f, 0.7f), in.uniform (0.3f, 0.7f) };

        form (lines.data(), gains.data(), numChains, input.data(), written.data() + maxLines * maxLength, length);
        return written;
    }
};

// A bank of combsPerChannel combs per channel; 8 is the Normal reverb's, the others are not multiples
// of four or eight and leave a remainder to the narrower forms.
template <int combsPerChannel, int numChannels> struct CombBankCase
{
    using Bank = CombBank<combsPerChannel, numChannels>;
    using Forms = Vector::Forms<Bank::template Kernel>;

    static std::vector<float> run (typename Forms::Function form, int trial)
    {
        constexpr int maxLength = 64, numCombs = Bank::numCombs;
        Inputs in (trial);
        const auto length = 1 + trial % maxLength;
        const auto input = in.samples (maxLength, 0.1f);
        std::vector<float> damping (maxLength), feedback (maxLength);
        for (int k = 0; k < maxLength; ++k)
        {
            damping[(size_t)k] = in.uniform (0.0f, 0.4f);
            feedback[(size_t)k] = in.uniform (0.7f, 0.98f);
        }

        // Every comb's run, then the combs' last values, then the channels' sums.
        auto written = in.samples (numCombs * maxLength + numCombs + numChannels * maxLength, 1.0f);
        std::array<float*, static_cast<size_t> (numCombs)> lines;
        for (int j = 0; j < numCombs; ++j)
            lines[(size_t)j] = written.data() + j * maxLength;
        std::array<float*, static_cast<size_t> (numChannels)> sums;
        for (int c = 0; c < numChannels; ++c)
            sums[(size_t)c] = written.data() + numCombs * maxLength + numCombs + c * maxLength;

        const CombBankRun bank{ lines.data(),    written.data() + numCombs * maxLength,
                                input.data(),    damping.data(),
                                feedback.data(), sums.data(),
                                length };
        form (bank);
        return written;
    }
};

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

template <typename Case> class EveryForm : public testing::Test
{
};

using Kernels = testing::Types<DriveBlendCase, TapPairRunsCase, SpringRunsCase, CombBankCase<8, 2>, CombBankCase<8, 1>,
                               CombBankCase<6, 2>, CombBankCase<5, 1>>;

struct KernelNames
{
    template <typename Case> static std::string GetName (int index)
    {
        static const char* const names[] = { "DriveBlend",  "TapPairRuns", "SpringRuns", "CombBank8x2",
                                             "CombBank8x1", "CombBank6x2", "CombBank5x1" };
        return names[index];
    }
};
} // namespace

TYPED_TEST_SUITE (EveryForm, Kernels, KernelNames);

TYPED_TEST (EveryForm, ComputesBitForBitWhatTheOneSampleFormComputes)
{
    const auto forms = TypeParam::Forms::all();
    ASSERT_TRUE (forms[0].runsHere && forms[0].width == 1);
    std::string skipped;
    for (const auto& form : forms)
    {
        if (!form.runsHere)
        {
            skipped += (skipped.empty() ? "" : ", ") + std::string (form.name) +
                       (form.run == nullptr ? " (not built for this platform)" : " (not run by this processor)");
            continue;
        }
        SCOPED_TRACE (form.name);
        for (int trial = 0; trial < 300; ++trial)
        {
            const auto expected = TypeParam::run (forms[0].run, trial);
            const auto actual = TypeParam::run (form.run, trial);
            ASSERT_EQ (actual.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ (bitsOf (actual[i]), bitsOf (expected[i]))
                    << "trial " << trial << ", value " << i << ": " << actual[i] << " against " << expected[i];
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << "skipped the " << skipped << " form; every other form matched";
}
