#pragma once

#include "Dsp/EngineSettings.h"
#include "Dsp/LagrangeDelayLine.h"
#include "Dsp/Vector/Forms.h"
#include "Dsp/Vector/LargestMagnitude.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// One echo tap as the audio side holds it for a block.
struct TapVoice
{
    bool enabled = false;
    float delay = 0.0f; // samples, 0 .. delayBufferLength - 1
    float level = 0.5f;
    float gainLeft = 0.70710677f;
    float gainRight = 0.70710677f;
};

// What a tap's reads of a run need: its interpolation weights, its level and its pan gains.
struct TapPairRead
{
    LagrangeDelayLine::Read weights;
    float level, gainLeft, gainRight;
};

// The reads of both channels of numTaps taps over a run whose points lie side by side (see
// MultiTap::readRun), added into the sums in tap order; raises each tap's peak to its run's. The same
// operations as the channel-by-channel passes, value by value; a kernel (see Vector/Forms.h) whose lanes
// are consecutive samples.
template <typename V> struct TapPairRuns
{
    static void run (const TapPairRead* taps, int numTaps, const float* const* left, const float* const* right,
                     float* sumLeft, float* sumRight, int count, float* peaks) noexcept;
};

extern template class Vector::Forms<TapPairRuns>;

// Up to numTapVoices extra reads of the main delay lines, each with its own time, level and constant-power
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

        // Both channels of every tap in one call where all their runs lie side by side (the usual
        // case: only a run across the end of the ring breaks it): the same operations as the
        // channel-by-channel passes below, value by value, the taps added in the same order and the
        // peaks taken in the same order.
        if constexpr (numChannels == 2)
        {
            std::array<const float*, numTapVoices> left, right;
            auto sideBySide = true;
            for (int i = 0; i < numActive; ++i)
            {
                left[(size_t)i] = lines[0].runPoints (activeReads[(size_t)i].weights, count);
                right[(size_t)i] = lines[1].runPoints (activeReads[(size_t)i].weights, count);
                sideBySide = sideBySide && left[(size_t)i] != nullptr && right[(size_t)i] != nullptr;
            }
            if (sideBySide)
            {
                Peaks runPeaks;
                for (int i = 0; i < numActive; ++i)
                    runPeaks[(size_t)i] = blockPeaks[(size_t)activeIndices[(size_t)i]];
                Vector::Forms<TapPairRuns>::chosen() (activeReads.data(), numActive, left.data(), right.data(), sums[0],
                                                      sums[1], count, runPeaks.data());
                for (int i = 0; i < numActive; ++i)
                    blockPeaks[(size_t)activeIndices[(size_t)i]] = runPeaks[(size_t)i];
                return;
            }
        }

        for (int i = 0; i < numActive; ++i)
        {
            // A copy, so that the stores into the sums cannot be taken to change it.
            const auto tap = activeReads[(size_t)i];
            const auto index = (size_t)activeIndices[(size_t)i];
            auto peak = blockPeaks[index];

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
            blockPeaks[index] = peak;
        }
    }

    bool anyEnabled() const noexcept { return numActive > 0; }

    // The shortest delay of the enabled taps (the largest float when none is); set by update.
    float shortestEnabledDelay() const noexcept { return shortestDelay; }

    // The delay of the highest-numbered enabled tap: the delay a line is left with after the taps.
    float lastEnabledDelay() const noexcept { return tapVoices[(size_t)activeIndices[(size_t)numActive - 1]].delay; }

    std::array<TapVoice, numTapVoices> tapVoices;
    Peaks peaks{};

private:
    void cook (size_t index, const TapSettings& tap, double sampleRate, int delayBufferLength) noexcept;

    std::array<LagrangeDelayLine::Read, numTapVoices> weights{};
    // What the per-sample reads need of each enabled tap, and which tap it is, in tap order.
    std::array<TapPairRead, numTapVoices> activeReads{};
    std::array<int, numTapVoices> activeIndices{};
    int numActive = 0;
    float shortestDelay = std::numeric_limits<float>::max();

    // The tap values each voice's delay, gains and weights were worked out from.
    std::array<TapSettings, numTapVoices> cookedFrom{};
    std::array<bool, numTapVoices> cooked{};
    double cookedSampleRate = 0.0;
    int cookedBufferLength = 0;
};
