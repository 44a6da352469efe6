#include "Dsp/MultiTap.h"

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
// L::width reads of a channel in a row from the point of the first: the j-th read's points lie j samples
// below the first's, so the reads come from four ascending loads, in reverse order, and are turned round
// once.
template <typename L>
KESTROVA_LANES_INLINE typename L::Floats readLanes (const float* first, int j,
                                                    const LagrangeDelayLine::Read& w) noexcept
{
    const auto* lowest = first - j - (L::width - 1);
    return L::reversed (LagrangeDelayLine::Cursor::interpolate (L::load (lowest), L::load (lowest + 1),
                                                                L::load (lowest + 2), L::load (lowest + 3), w));
}

// The largest magnitude bits seen, in a lane of their own for every lane of every width a run steps
// through; only at the end of the run are the lanes compared with one another.
struct LargestBits
{
    Vector::Lanes<8>::Ints eight{};
    Vector::Lanes<4>::Ints four{};
    std::int32_t one = 0;

    template <typename L> KESTROVA_LANES_INLINE auto& of() noexcept
    {
        if constexpr (L::width == 8)
            return eight;
        else if constexpr (L::width == 4)
            return four;
        else
            return one;
    }

    KESTROVA_LANES_INLINE float largest() const noexcept
    {
        const auto wide = std::max (Vector::Lanes<8>::largestLane (eight), Vector::Lanes<4>::largestLane (four));
        return fromMagnitudeBits (std::max (wide, one));
    }
};

// One tap's reads of both channels over a run. The samples a run of the same length reads next are the
// ones just below this run's: asked for now, they arrive from the outer caches while the rest of the
// block is worked out (eight taps read sixteen streams of the delay lines, more than the processor's own
// prefetching follows).
//
// Both channels' largest magnitudes are kept as one: the level is not negative, so the larger of the
// two peaks times the level is the larger of the two products, rounding included.
template <typename V>
KESTROVA_LANES_INLINE float addPairRun (const float* left, const float* right, int count, const TapPairRead& tap,
                                        float* sumLeft, float* sumRight, float peak) noexcept
{
    Vector::prefetch (left - 2 * count);
    Vector::prefetch (right - 2 * count);
    const auto& w = tap.weights;
    const auto level = tap.level, gainLeft = tap.gainLeft, gainRight = tap.gainRight;
    LargestBits bits;
    Vector::forEachStep<V> (count,
                            [&] (auto lanes, int j) KESTROVA_LANES_LAMBDA
                            {
                                using L = decltype (lanes);
                                const auto l = readLanes<L> (left, j, w);
                                const auto r = readLanes<L> (right, j, w);
                                L::store (sumLeft + j, L::load (sumLeft + j) + l * level * gainLeft);
                                L::store (sumRight + j, L::load (sumRight + j) + r * level * gainRight);
                                const auto leftBits = L::magnitudeBits (l), rightBits = L::magnitudeBits (r);
                                const auto larger = leftBits > rightBits ? leftBits : rightBits;
                                auto& kept = bits.template of<L>();
                                kept = larger > kept ? larger : kept;
                            });
    return std::max (peak, bits.largest() * level);
}
} // namespace

// Every tap in one call: the calls, the choice of form and the setting up of each tap's loops are made
// once per run, not once per tap.
template <typename V>
KESTROVA_LANES_INLINE void TapPairRuns<V>::run (const TapPairRead* taps, int numTaps, const float* const* left,
                                                const float* const* right, float* sumLeft, float* sumRight, int count,
                                                float* peaks) noexcept
{
    for (int i = 0; i < numTaps; ++i)
        peaks[i] = addPairRun<V> (left[i], right[i], count, taps[i], sumLeft, sumRight, peaks[i]);
}

template class Vector::Forms<TapPairRuns>;
