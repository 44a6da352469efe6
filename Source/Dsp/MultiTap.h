#pragma once

#include "Dsp/EngineSettings.h"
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

    // What a tap's reads of a run need: its interpolation weights, its level and its pan gains.
    struct PairRead
    {
        LagrangeDelayLine::Read weights;
        float level, gainLeft, gainRight;
    };

    // One tap's reads of both channels over a run whose points lie side by side (see readRun), added
    // into the sums; returns the peak given, raised to the run's. The same operations as the
    // channel-by-channel passes, value by value: the form this processor runs, and the form every
    // processor runs (the tests hold both to the reads one by one).
    static float addPairRun (const PairRead& tap, const float* left, const float* right, float* sumLeft,
                             float* sumRight, int count, float peak) noexcept;
    static float addPairRunPortable (const PairRead& tap, const float* left, const float* right, float* sumLeft,
                                     float* sumRight, int count, float peak) noexcept;

    bool anyEnabled() const noexcept { return numActive > 0; }

    // The delay of the highest-numbered enabled tap: the delay a line is left with after the taps.
    float lastEnabledDelay() const noexcept { return tapVoices[(size_t)activeTaps[(size_t)numActive - 1].index].delay; }

    std::array<TapVoice, numTapVoices> tapVoices;
    Peaks peaks{};

private:
    // What the per-sample reads need of each enabled tap, in tap order, side by side.
    struct ActiveTap : PairRead
    {
        int index;
    };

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
