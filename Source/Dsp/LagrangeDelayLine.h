#pragma once

#include "Dsp/Ring.h"
#include "Dsp/Vector/Lanes.h"

#include <cmath>

// The positions of a Lagrange line's ring and its reads (see RingPositions).
struct LagrangeCursor : RingPositions
{
    // The integer part and the four interpolation weights of one delay.
    struct Read
    {
        int delayInt = 0;
        float delayFrac = 0.0f;
        float c1 = 1.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
    };

    // The interpolation between four consecutive points p0 .. p3 with a read's weights, for every read
    // of the line: single reads, runs and the taps' lanes. T is a float or a vector of floats.
    template <typename T> static KESTROVA_LANES_INLINE T interpolate (T p0, T p1, T p2, T p3, const Read& w) noexcept
    {
        return p0 * w.c1 + w.delayFrac * (p1 * w.c2 + p2 * w.c3 + p3 * w.c4);
    }

    // The four ring positions a read interpolates between.
    struct Indices
    {
        int i1, i2, i3, i4;
    };

    // Reads with the given weights at the read position.
    float read (const Read& weights) const noexcept { return readAt (samples, indicesFor (weights), weights); }

    // Reads two lines whose positions are in step (same ring size, same read position) with the
    // same weights, working out the indices once for both; each value is what read () gives.
    static void readPair (const LagrangeCursor& a, const LagrangeCursor& b, const Read& weights, float& fromA,
                          float& fromB) noexcept
    {
        const auto indices = a.indicesFor (weights);
        fromA = readAt (a.samples, indices, weights);
        fromB = readAt (b.samples, indices, weights);
    }

    static bool inStep (const LagrangeCursor& a, const LagrangeCursor& b) noexcept
    {
        return a.readPos == b.readPos && a.totalSize == b.totalSize;
    }

    // The next count reads with the same weights, each followed by advance (), as read () gives
    // them one by one: out[j] is the j-th. Where neither the read position nor any of the four
    // points crosses the end of the ring during the run, the points of the j-th read are those of
    // the first moved j samples back, and the run is one pass over contiguous memory that the
    // compiler turns into SIMD code.
    void readRun (const Read& weights, float* out, int count) noexcept
    {
        const auto* p = runPoints (weights, count);
        if (p == nullptr)
        {
            for (int j = 0; j < count; ++j)
            {
                out[j] = read (weights);
                advance();
            }
            return;
        }

        for (int j = 0; j < count; ++j)
            out[j] = runRead (p, j, weights);
        advanceBy (count);
    }

    // Where the next count reads lie when they lie side by side (see readRun): the first point of
    // the first read, the j-th read being runRead (points, j, weights); null when the run crosses
    // the end of the ring. The cursor does not move.
    const float* runPoints (const Read& weights, int count) const noexcept
    {
        if (stepsBeforeWrap (readPos) < count)
            return nullptr;

        // indicesFor () takes the ring size off all four points or none of them, so a run either
        // stays below the end (the points only move down) or starts and ends above it.
        const auto base = readPos + weights.delayInt;
        if (base + 3 < totalSize)
            return samples + base;
        return base - (count - 1) >= totalSize ? samples + base - totalSize : nullptr;
    }

    static float runRead (const float* points, int j, const Read& weights) noexcept
    {
        const auto* p = points - j;
        return interpolate (p[0], p[1], p[2], p[3], weights);
    }

    Indices indicesFor (const Read& weights) const noexcept;
    static float readAt (const float* samples, const Indices& i, const Read& w) noexcept
    {
        return interpolate (samples[i.i1], samples[i.i2], samples[i.i3], samples[i.i4], w);
    }
};

// One channel of a fractional delay line with third-order Lagrange interpolation. It reads and writes
// exactly like the framework's dsp::DelayLine of the newer releases (same ring of maximum delay + 2
// samples, same index arithmetic, same interpolation formula, bit for bit), without the integer
// divisions of its wrap-around, and it lets a reader whose delay is fixed for a whole block keep its
// interpolation weights instead of recomputing them every sample.
//
// Reading and writing run once per sample and are defined inline so the per-sample loop can inline
// them.
class LagrangeDelayLine : public DelayRing<LagrangeCursor>
{
public:
    using Cursor = LagrangeCursor;
    using Read = Cursor::Read;

    // Weights for a delay already limited to 0 .. getMaximumDelayInSamples().
    static Read weightsFor (float delayInSamples) noexcept;

    // Takes over another line's samples, positions and delay, so that both go on alike (see
    // DelayRing::copyStateFrom).
    void copyStateFrom (const LagrangeDelayLine& other) noexcept
    {
        DelayRing::copyStateFrom (other);
        delay = other.delay;
        current = other.current;
    }

    // Limits the delay to 0 .. the maximum and keeps it for reads that give no delay of their own.
    void setDelay (float delayInSamples) noexcept
    {
        delay = limitedDelay (delayInSamples);
        current = weightsFor (delay);
    }
    float getDelay() const noexcept { return delay; }
    const Read& getDelayWeights() const noexcept { return current; }

    // Reads at the stored delay; moves the read position one sample on when asked.
    float popSample (bool updateReadPointer = true) noexcept
    {
        const auto result = cursor.read (current);
        if (updateReadPointer)
            cursor.advance();
        return result;
    }

    // Stores the delay, then reads at it.
    float popSample (float delayInSamples, bool updateReadPointer) noexcept
    {
        setDelay (delayInSamples);
        return popSample (updateReadPointer);
    }

    // Reads with precomputed weights at the current read position; stores nothing.
    float read (const Read& weights) const noexcept { return cursor.read (weights); }

private:
    float delay = 0.0f;
    Read current;
};

inline LagrangeDelayLine::Read LagrangeDelayLine::weightsFor (float delayInSamples) noexcept
{
    Read r;
    r.delayInt = static_cast<int> (std::floor (delayInSamples));
    r.delayFrac = delayInSamples - static_cast<float> (r.delayInt);

    // The interpolator centres the fractional position between its second and third point.
    if (r.delayInt >= 1)
    {
        r.delayFrac++;
        r.delayInt--;
    }

    const auto d1 = r.delayFrac - 1.f;
    const auto d2 = r.delayFrac - 2.f;
    const auto d3 = r.delayFrac - 3.f;
    r.c1 = -d1 * d2 * d3 / 6.f;
    r.c2 = d2 * d3 * 0.5f;
    r.c3 = -d1 * d3 * 0.5f;
    r.c4 = d1 * d2 / 6.f;
    return r;
}

inline LagrangeCursor::Indices LagrangeCursor::indicesFor (const Read& w) const noexcept
{
    auto index1 = readPos + w.delayInt;
    auto index2 = index1 + 1;
    auto index3 = index2 + 1;
    auto index4 = index3 + 1;

    // Every index is below twice the ring size, so one subtraction wraps it.
    if (index4 >= totalSize)
    {
        if (index1 >= totalSize)
            index1 -= totalSize;
        if (index2 >= totalSize)
            index2 -= totalSize;
        if (index3 >= totalSize)
            index3 -= totalSize;
        index4 -= totalSize;
    }
    return { index1, index2, index3, index4 };
}
