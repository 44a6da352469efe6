#pragma once

#include "Dsp/Ring.h"

#include <vector>

// One channel of a whole-sample delay line, read and written like the framework's dsp::DelayLine
// without interpolation (ring of maximum delay + 2 samples). The spring tank's lines keep their delay
// for a whole block, so the delay is set once per block and every sample only reads and writes.
class IntegerDelayLine
{
public:
    // The ring's storage and positions with the delay (see RingPositions).
    struct Cursor : RingPositions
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

    IntegerDelayLine() = default;

    // Allocates the ring and clears it; not for the audio thread.
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        storage.setMaximumDelayInSamples (maximumDelayInSamples);
    }
    int getMaximumDelayInSamples() const noexcept { return storage.getMaximumDelayInSamples(); }

    void reset() noexcept { storage.reset(); }

    // Takes over another line's samples, positions and delay (same maximum delay); allocates nothing.
    void copyStateFrom (const IntegerDelayLine& other) noexcept
    {
        storage.copyStateFrom (other.storage);
        storage.cursor.delayInt = other.storage.cursor.delayInt;
    }

    // Limits the delay to 0 .. the maximum and keeps its whole part.
    void setDelay (float delayInSamples) noexcept;
    int getDelayInSamples() const noexcept { return storage.cursor.delayInt; }

    float popSample() noexcept { return storage.cursor.pop(); }
    void pushSample (float sample) noexcept { storage.cursor.push (sample); }

    Cursor getCursor() const noexcept { return storage.cursor; }
    void setCursor (const Cursor& cursor) noexcept { storage.setPositions (cursor); }

private:
    RingStorage<Cursor> storage;
};
