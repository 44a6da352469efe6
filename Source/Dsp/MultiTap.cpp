#if defined(__GNUC__)
// The compilers warn that eight floats would pass between functions differently with and without AVX;
// here they never pass between functions (everything that takes them is always inlined).
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "Dsp/MultiTap.h"

#include "Dsp/Lanes.h"
#include "Dsp/WideVectors.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
// Tap values come from state blocks and preset files; a value that is not a number counts as 0.
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

void MultiTap::update (const TapSettingsSet& taps, double sampleRate, int delayBufferLength) noexcept
{
    // A tap's delay, pan gains and interpolation weights depend only on its time and pan (and the
    // sample rate and line length), so they are worked out again only when one of those changed.
    if (sampleRate != cookedSampleRate || delayBufferLength != cookedBufferLength)
    {
        cooked.fill (false);
        cookedSampleRate = sampleRate;
        cookedBufferLength = delayBufferLength;
    }

    numActive = 0;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        auto& voice = tapVoices[i];
        const auto& tap = taps[i];
        voice.enabled = tap.enabled;
        // Everything the program writes keeps a tap's level within 0..1; a damaged state block or
        // preset may hold any number, and a level of 1e30 would overflow the echo to infinity.
        voice.level = std::clamp (finiteOrZero (tap.level), 0.0f, 1.0f);

        if (!voice.enabled)
            continue;

        if (!(cooked[i] && tap.timeMs == cookedFrom[i].timeMs && tap.pan == cookedFrom[i].pan))
            cook (i, tap, sampleRate, delayBufferLength);

        activeReads[(size_t)numActive] = { weights[i], voice.level, voice.gainLeft, voice.gainRight };
        activeIndices[(size_t)numActive++] = static_cast<int> (i);
    }

    shortestDelay = std::numeric_limits<float>::max();
    for (int i = 0; i < numActive; ++i)
        shortestDelay = std::min (shortestDelay, tapVoices[(size_t)activeIndices[(size_t)i]].delay);
}

// A tap's delay, pan gains and interpolation weights from its time and pan.
void MultiTap::cook (size_t i, const TapSettings& tap, double sampleRate, int delayBufferLength) noexcept
{
    auto& voice = tapVoices[i];

    // Limited before narrowing to float, so that no time, however large, overflows.
    const auto delay = finiteOrZero (tap.timeMs) * 0.001 * sampleRate;
    voice.delay = static_cast<float> (std::clamp (delay, 0.0, static_cast<double> (delayBufferLength - 1)));

    const auto angle =
        (std::clamp (finiteOrZero (tap.pan), -1.0f, 1.0f) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    voice.gainLeft = std::cos (angle);
    voice.gainRight = std::sin (angle);

    weights[i] = LagrangeDelayLine::weightsFor (voice.delay);
    cookedFrom[i] = tap;
    cooked[i] = true;
}

namespace
{
void addPairOne (const float* left, const float* right, int j, const LagrangeDelayLine::Read& w, float level,
                 float gainLeft, float gainRight, float* sumLeft, float* sumRight, std::int32_t& largest) noexcept
{
    const auto l = LagrangeDelayLine::Cursor::runRead (left, j, w);
    const auto r = LagrangeDelayLine::Cursor::runRead (right, j, w);
    sumLeft[j] += l * level * gainLeft;
    sumRight[j] += r * level * gainRight;
    largest = std::max ({ largest, magnitudeBits (l), magnitudeBits (r) });
}

#if defined(__GNUC__)
// numLanes reads of a channel in a row from the point of the first: the j-th read's points lie j samples
// below the first's, so the reads come from four ascending loads, in reverse order, and are turned
// round once.
template <int numLanes>
KESTROVA_LANES_INLINE typename Lanes<numLanes>::Floats readLanes (const float* first, int j,
                                                                  const LagrangeDelayLine::Read& w) noexcept
{
    using L = Lanes<numLanes>;
    const auto* lowest = first - j - (numLanes - 1);
    const auto p0 = L::load (lowest), p1 = L::load (lowest + 1), p2 = L::load (lowest + 2), p3 = L::load (lowest + 3);
    return L::reversed (p0 * w.c1 + w.delayFrac * (p1 * w.c2 + p2 * w.c3 + p3 * w.c4));
}

// The reads of both channels numLanes at a time from j on, while whole vectors fit the run; bits keeps
// the largest magnitude bits seen in each lane, of either channel.
template <int numLanes>
KESTROVA_LANES_INLINE void addPairLanes (const float* left, const float* right, int count,
                                         const LagrangeDelayLine::Read& w, float level, float gainLeft, float gainRight,
                                         float* sumLeft, float* sumRight, typename Lanes<numLanes>::Ints& bits,
                                         int& j) noexcept
{
    using L = Lanes<numLanes>;
    for (; j + numLanes <= count; j += numLanes)
    {
        const auto l = readLanes<numLanes> (left, j, w);
        const auto r = readLanes<numLanes> (right, j, w);
        L::store (sumLeft + j, L::load (sumLeft + j) + l * level * gainLeft);
        L::store (sumRight + j, L::load (sumRight + j) + r * level * gainRight);
        const auto leftBits = L::magnitudeBits (l), rightBits = L::magnitudeBits (r);
        const auto larger = leftBits > rightBits ? leftBits : rightBits;
        bits = larger > bits ? larger : bits;
    }
}
#endif

// The samples a run of the same length reads next are the ones just below this run's: asked for now,
// they arrive from the outer caches while the rest of the block is worked out (eight taps read
// sixteen streams of the delay lines, more than the processor's own prefetching follows).
//
// Both channels' largest magnitudes are kept as one: the level is not negative, so the larger of the
// two peaks times the level is the larger of the two products, rounding included.
template <bool wide>
KESTROVA_LANES_INLINE float addPairRunOn (const float* left, const float* right, int count,
                                          const LagrangeDelayLine::Read& w, float level, float gainLeft,
                                          float gainRight, float* sumLeft, float* sumRight, float peak) noexcept
{
    std::int32_t largest = 0;
    int j = 0;
#if defined(__GNUC__)
    __builtin_prefetch (left - 2 * count);
    __builtin_prefetch (right - 2 * count);
    Lanes<4>::Ints bits{};
    if constexpr (wide)
    {
        Lanes<8>::Ints wideBits{};
        addPairLanes<8> (left, right, count, w, level, gainLeft, gainRight, sumLeft, sumRight, wideBits, j);
        bits = largerOfHalves (wideBits);
    }
    addPairLanes<4> (left, right, count, w, level, gainLeft, gainRight, sumLeft, sumRight, bits, j);
    for (int i = 0; i < 4; ++i)
        largest = std::max (largest, bits[i]);
#endif
    for (; j < count; ++j)
        addPairOne (left, right, j, w, level, gainLeft, gainRight, sumLeft, sumRight, largest);
    return std::max (peak, fromMagnitudeBits (largest) * level);
}
// Every tap in one call: the calls, the choice of form and the setting up of each tap's loops are
// made once per run, not once per tap.
template <bool wide>
KESTROVA_LANES_INLINE void addPairRunsOn (const MultiTap::PairRead* taps, int numTaps, const float* const* left,
                                          const float* const* right, float* sumLeft, float* sumRight, int count,
                                          float* peaks) noexcept
{
    for (int i = 0; i < numTaps; ++i)
    {
        const auto& tap = taps[i];
        peaks[i] = addPairRunOn<wide> (left[i], right[i], count, tap.weights, tap.level, tap.gainLeft, tap.gainRight,
                                       sumLeft, sumRight, peaks[i]);
    }
}

#if defined(KESTROVA_WIDE_VECTORS)
__attribute__ ((target ("avx2"))) void addPairRunsAvx2 (const MultiTap::PairRead* taps, int numTaps,
                                                        const float* const* left, const float* const* right,
                                                        float* sumLeft, float* sumRight, int count,
                                                        float* peaks) noexcept
{
    addPairRunsOn<true> (taps, numTaps, left, right, sumLeft, sumRight, count, peaks);
}

const bool useAvx2 = WideVectors::processorHasAvx2();
#endif
} // namespace

void MultiTap::addPairRuns (const PairRead* taps, int numTaps, const float* const* left, const float* const* right,
                            float* sumLeft, float* sumRight, int count, float* peaks) noexcept
{
#if defined(KESTROVA_WIDE_VECTORS)
    if (useAvx2)
    {
        addPairRunsAvx2 (taps, numTaps, left, right, sumLeft, sumRight, count, peaks);
        return;
    }
#endif
    addPairRunsPortable (taps, numTaps, left, right, sumLeft, sumRight, count, peaks);
}

void MultiTap::addPairRunsPortable (const PairRead* taps, int numTaps, const float* const* left,
                                    const float* const* right, float* sumLeft, float* sumRight, int count,
                                    float* peaks) noexcept
{
    addPairRunsOn<false> (taps, numTaps, left, right, sumLeft, sumRight, count, peaks);
}
