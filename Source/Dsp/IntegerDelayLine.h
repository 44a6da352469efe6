#pragma once

#include "Dsp/Ring.h"

#include <cmath>

// The positions of a whole-sample line's ring with its delay (see RingPositions).
struct IntegerCursor : RingPositions
{
    int delayInt = 0;

    // Where the next read lies on the ring.
    int readIndex() const noexcept
    {
        const auto index = readPos + delayInt;
        return index >= totalSize ? index - totalSize : index;
    }

    // Reads at the delay and moves the read position one sample on.
    float pop() noexcept
    {
        const auto result = samples[readIndex()];
        advance();
        return result;
    }
};

// One channel of a whole-sample delay line, read and written like the framework's dsp::DelayLine
// without interpolation (ring of maximum delay + 2 samples). The spring tank's lines keep their delay
// for a whole block, so the delay is set once per block and every sample only reads and writes.
class IntegerDelayLine : public DelayRing<IntegerCursor>
{
public:
    using Cursor = IntegerCursor;

    // Limits the delay to 0 .. the maximum and keeps its whole part.
    void setDelay (float delayInSamples) noexcept
    {
        cursor.delayInt = static_cast<int> (std::floor (limitedDelay (delayInSamples)));
    }
    int getDelayInSamples() const noexcept { return cursor.delayInt; }

    float popSample() noexcept { return cursor.pop(); }
};
