#pragma once

#include <cstddef>
#include <vector>

// One channel of a whole-sample delay line, read and written like the framework's dsp::DelayLine
// without interpolation (ring of maximum delay + 2 samples). The spring tank's lines keep their delay
// for a whole block, so the delay is set once per block and every sample only reads and writes.
class IntegerDelayLine
{
public:
    // The ring's storage, positions and delay. The spring works on a copy held in local variables for
    // a whole block, so the positions can stay in registers, and hands it back afterwards.
    struct Cursor
    {
        float* samples = nullptr;
        int totalSize = 4;
        int writePos = 0, readPos = 0;
        int delayInt = 0;

        // Reads at the delay and moves the read position one sample on.
        float pop() noexcept
        {
            auto index = readPos + delayInt;
            if (index >= totalSize)
                index -= totalSize;

            const auto result = samples[index];
            if (--readPos < 0)
                readPos += totalSize;
            return result;
        }

        void push (float sample) noexcept
        {
            samples[writePos] = sample;
            if (--writePos < 0)
                writePos += totalSize;
        }
    };

    IntegerDelayLine() = default;
    IntegerDelayLine (const IntegerDelayLine&) = delete;
    IntegerDelayLine& operator= (const IntegerDelayLine&) = delete;

    // Allocates the ring and clears it; not for the audio thread.
    void setMaximumDelayInSamples (int maximumDelayInSamples);
    int getMaximumDelayInSamples() const noexcept { return ring.totalSize - 2; }

    void reset() noexcept;

    // Takes over another line's samples, positions and delay (same maximum delay); allocates nothing.
    void copyStateFrom (const IntegerDelayLine& other) noexcept;

    // Limits the delay to 0 .. the maximum and keeps its whole part.
    void setDelay (float delayInSamples) noexcept;
    int getDelayInSamples() const noexcept { return ring.delayInt; }

    float popSample() noexcept { return ring.pop(); }
    void pushSample (float sample) noexcept { ring.push (sample); }

    Cursor getCursor() const noexcept { return ring; }
    void setCursor (const Cursor& cursor) noexcept
    {
        ring.writePos = cursor.writePos;
        ring.readPos = cursor.readPos;
    }

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    Cursor ring{ buffer.data(), 4, 0, 0, 0 };
};
