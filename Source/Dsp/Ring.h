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

// What both delay lines share: the ring's samples and a cursor over them (Cursor: RingPositions and
// what a line keeps beside them). The per-sample loops take the cursor for a block and hand it back.
template <typename Cursor> class DelayRing
{
public:
    DelayRing() { cursor.samples = buffer.data(); }
    DelayRing (const DelayRing&) = delete;
    DelayRing& operator= (const DelayRing&) = delete;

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

    // Takes over another ring's samples and its whole cursor, delay included (same maximum delay);
    // allocates nothing, so it may run on the audio thread.
    void copyStateFrom (const DelayRing& other) noexcept
    {
        std::copy_n (other.buffer.begin(), std::min (buffer.size(), other.buffer.size()), buffer.begin());
        cursor = other.cursor;
        cursor.samples = buffer.data();
    }

    void pushSample (float sample) noexcept { cursor.push (sample); }
    void advance() noexcept { cursor.advance(); }

    Cursor getCursor() const noexcept { return cursor; }
    // Takes back the positions a block moved; what else the cursor holds stays the line's.
    void setCursor (const Cursor& moved) noexcept
    {
        cursor.writePos = moved.writePos;
        cursor.readPos = moved.readPos;
    }

    // The ring, oldest and newest samples in no particular order.
    const std::vector<float>& contents() const noexcept { return buffer; }

protected:
    // A delay limited to 0 .. the maximum, as the framework's lines limit it.
    float limitedDelay (float delayInSamples) const noexcept
    {
        return std::clamp (delayInSamples, 0.0f, static_cast<float> (getMaximumDelayInSamples()));
    }

    Cursor cursor;

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
};
