#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The ring both delay lines keep their samples in, read and written like the framework's
// dsp::DelayLine (a ring of maximum delay + 2 samples, positions going down one sample per sample).
// The positions are a plain struct that the per-sample loops copy into local variables for a whole
// block, so that they stay in registers, and hand back afterwards.
struct RingPositions
{
    float* samples = nullptr;
    int totalSize = 4;
    int writePos = 0, readPos = 0;

    // How many steps a run may take from a position before it passes the ring's start: the one
    // place that cuts a run where the ring wraps.
    static int stepsBeforeWrap (int position) noexcept { return position + 1; }

    // Moves the read position one sample on, or count samples.
    void advance() noexcept { readPos = movedBack (readPos, 1); }
    void advanceBy (int count) noexcept { readPos = movedBack (readPos, count); }

    void push (float sample) noexcept
    {
        samples[writePos] = sample;
        writePos = movedBack (writePos, 1);
    }

    // count pushes, as push () makes them one by one.
    void pushRun (const float* values, int count) noexcept
    {
        if (stepsBeforeWrap (writePos) < count)
        {
            for (int j = 0; j < count; ++j)
                push (values[j]);
            return;
        }

        auto* p = samples + writePos;
        for (int j = 0; j < count; ++j)
            p[-j] = values[j];
        writePos = movedBack (writePos, count);
    }

    // Both positions count samples on, as count reads and writes leave them.
    void moveBy (int count) noexcept
    {
        readPos = movedBack (readPos, count);
        writePos = movedBack (writePos, count);
    }

private:
    int movedBack (int position, int count) const noexcept
    {
        position -= count;
        return position < 0 ? position + totalSize : position;
    }
};

// The samples of a ring with its positions (Cursor: RingPositions and what a line keeps beside them).
template <typename Cursor> class RingStorage
{
public:
    RingStorage() { cursor.samples = buffer.data(); }
    RingStorage (const RingStorage&) = delete;

    // Allocates the ring and clears it; not for the audio thread.
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        cursor.totalSize = std::max (4, maximumDelayInSamples + 2);
        buffer.assign (static_cast<std::size_t> (cursor.totalSize), 0.0f);
        cursor.samples = buffer.data();
        reset();
    }
    int getMaximumDelayInSamples() const noexcept { return cursor.totalSize - 2; }

    void reset() noexcept
    {
        cursor.writePos = 0;
        cursor.readPos = 0;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }

    // Takes over another ring's samples and positions (same size); allocates nothing.
    void copyStateFrom (const RingStorage& other) noexcept
    {
        std::copy_n (other.buffer.begin(), std::min (buffer.size(), other.buffer.size()), buffer.begin());
        setPositions (other.cursor);
    }

    void setPositions (const RingPositions& positions) noexcept
    {
        cursor.writePos = positions.writePos;
        cursor.readPos = positions.readPos;
    }

    // The ring, oldest and newest samples in no particular order.
    const std::vector<float>& contents() const noexcept { return buffer; }

    Cursor cursor;

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
};
