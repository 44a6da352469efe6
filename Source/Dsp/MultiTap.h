#pragma once

#include "Dsp/EngineSettings.h"
#include "Dsp/FourFloats.h"
#include "Dsp/LagrangeDelayLine.h"
#include "Dsp/LargestMagnitude.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// One echo tap as the audio side holds it for a block.
struct TapVoice
{
    bool enabled = false;
    float delay = 0.0f; // samples, 0 .. delayBufferLength - 1
    float level = 0.5f;
    float gainLeft = 0.70710677f;
    float gainRight = 0.70710677f;
};

// Up to eight extra reads of the main delay lines, each with its own time, level and constant-power
// pan. Their sum is heard but never written back, so taps make no repeats of their own. A tap's delay
// is fixed for the block, so its interpolation weights are computed once per block.
class MultiTap
{
public:
    // Copies the tap set into the voices; once per block.
    void update (const TapSettingsSet& taps, double sampleRate, int delayBufferLength) noexcept;

    using Peaks = std::array<float, numTapVoices>;

    void clearPeaks() noexcept { peaks.fill (0.0f); }

    // The sums of the enabled taps over count consecutive samples, from lines whose positions at the
    // first sample are those given and advance by one sample per sample: sums[c][j] for channel c
    // and sample j (a mono line takes each tap at full gain). Also keeps each tap's block peak of
    // |value| x level. No tap may read what is written during the run. A tap's reads of the run come
    // in one pass (see LagrangeDelayLine::Cursor::readRun); the taps are added in tap order.
    template <int numChannels, std::size_t maxCount>
    void readRun (const LagrangeDelayLine::Cursor* lines, float (*sums)[maxCount], int count,
                  Peaks& blockPeaks) const noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            std::fill (sums[c], sums[c] + count, 0.0f);

        for (int i = 0; i < numActive; ++i)
        {
            // A copy, so that the stores into the sums cannot be taken to change it.
            const auto tap = activeTaps[(size_t)i];
            auto peak = blockPeaks[(size_t)tap.index];

            // Both channels in one pass where both runs lie side by side: the same operations as the
            // channel-by-channel passes below, value by value, and the peak taken in the same order.
            if constexpr (numChannels == 2)
            {
                const auto* left = lines[0].runPoints (tap.weights, count);
                const auto* right = lines[1].runPoints (tap.weights, count);
                if (left != nullptr && right != nullptr)
                {
                    blockPeaks[(size_t)tap.index] = addPairRun (tap, left, right, sums[0], sums[1], count, peak);
                    continue;
                }
            }

            for (int c = 0; c < numChannels; ++c)
            {
                float values[maxCount];
                auto cursor = lines[c];
                cursor.readRun (tap.weights, values, count);
                const auto g = numChannels == 1 ? 1.0f : (c == 0 ? tap.gainLeft : tap.gainRight);
                auto* sum = sums[c];
                for (int j = 0; j < count; ++j)
                    sum[j] += values[j] * tap.level * g;

                // The level is not negative, so the largest magnitude times the level is the largest
                // product, rounding included.
                peak = std::max (peak, largestMagnitude (values, count) * tap.level);
            }
            blockPeaks[(size_t)tap.index] = peak;
        }
    }

    bool anyEnabled() const noexcept { return numActive > 0; }

    // The delay of the highest-numbered enabled tap: the delay a line is left with after the taps.
    float lastEnabledDelay() const noexcept { return tapVoices[(size_t)activeTaps[(size_t)numActive - 1].index].delay; }

    std::array<TapVoice, numTapVoices> tapVoices;
    Peaks peaks{};

private:
    // What the per-sample reads need of each enabled tap, in tap order, side by side.
    struct ActiveTap
    {
        LagrangeDelayLine::Read weights;
        float level, gainLeft, gainRight;
        int index;
    };

    // One tap's reads of both channels over a run whose points lie side by side (see readRun), added
    // into the sums; returns the peak given, raised to the run's. The same operations as the
    // channel-by-channel passes, value by value. The j-th read's points lie j samples below the
    // first's, so four reads in a row are computed from four ascending loads, in reverse order, and
    // turned round once before they are added.
    static float addPairRun (const ActiveTap& tap, const float* left, const float* right, float* sumLeft,
                             float* sumRight, int count, float peak) noexcept
    {
        const auto& w = tap.weights;
        std::int32_t largestLeft = 0, largestRight = 0;
        int j = 0;
#if defined(__GNUC__)
        const auto c1 = four::broadcast (w.c1), c2 = four::broadcast (w.c2), c3 = four::broadcast (w.c3),
                   c4 = four::broadcast (w.c4), frac = four::broadcast (w.delayFrac);
        const auto level = four::broadcast (tap.level);
        const auto gainLeft = four::broadcast (tap.gainLeft), gainRight = four::broadcast (tap.gainRight);
        const auto readFour = [&] (const float* lowest)
        {
            const auto p0 = four::load (lowest), p1 = four::load (lowest + 1), p2 = four::load (lowest + 2),
                       p3 = four::load (lowest + 3);
            return four::reversed (p0 * c1 + frac * (p1 * c2 + p2 * c3 + p3 * c4));
        };
        four::Ints bitsLeft{}, bitsRight{};
        // The samples a run of the same length reads next are the ones just below this run's: asked
        // for now, they arrive from the outer caches while the rest of the block is worked out.
        __builtin_prefetch (left - 2 * count);
        __builtin_prefetch (right - 2 * count);
        for (; j + 4 <= count; j += 4)
        {
            const auto l = readFour (left - j - 3);
            const auto r = readFour (right - j - 3);
            four::store (sumLeft + j, four::load (sumLeft + j) + l * level * gainLeft);
            four::store (sumRight + j, four::load (sumRight + j) + r * level * gainRight);
            bitsLeft = four::larger (bitsLeft, four::magnitudeBits (l));
            bitsRight = four::larger (bitsRight, four::magnitudeBits (r));
        }
        largestLeft = four::largest (bitsLeft);
        largestRight = four::largest (bitsRight);
#endif
        for (; j < count; ++j)
        {
            const auto l = LagrangeDelayLine::Cursor::runRead (left, j, w);
            const auto r = LagrangeDelayLine::Cursor::runRead (right, j, w);
            sumLeft[j] += l * tap.level * tap.gainLeft;
            sumRight[j] += r * tap.level * tap.gainRight;
            largestLeft = std::max (largestLeft, magnitudeBits (l));
            largestRight = std::max (largestRight, magnitudeBits (r));
        }
        peak = std::max (peak, fromMagnitudeBits (largestLeft) * tap.level);
        return std::max (peak, fromMagnitudeBits (largestRight) * tap.level);
    }

    void cook (size_t index, const TapSettings& tap, double sampleRate, int delayBufferLength) noexcept;

    std::array<LagrangeDelayLine::Read, numTapVoices> weights{};
    std::array<ActiveTap, numTapVoices> activeTaps{};
    int numActive = 0;

    // The tap values each voice's delay, gains and weights were worked out from.
    std::array<TapSettings, numTapVoices> cookedFrom{};
    std::array<bool, numTapVoices> cooked{};
    double cookedSampleRate = 0.0;
    int cookedBufferLength = 0;
};
