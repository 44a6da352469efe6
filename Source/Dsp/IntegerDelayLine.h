#pragma once

#include <cstddef>
#include <vector>

// One channel of a whole-sample delay line, read and written like the framework's dsp::DelayLine
// without interpolation (ring of maximum delay + 2 samples). The spring tank's lines keep their delay
// for a whole block, so the delay is set once per block and every sample only reads and writes.
class IntegerDelayLine
{
public:
    // Allocates the ring and clears it; not for the audio thread.
    void setMaximumDelayInSamples (int maximumDelayInSamples);
    int getMaximumDelayInSamples() const noexcept { return totalSize - 2; }

    void reset() noexcept;

    // Limits the delay to 0 .. the maximum and keeps its whole part.
    void setDelay (float delayInSamples) noexcept;
    int getDelayInSamples() const noexcept { return delayInt; }

    // Reads at the stored delay and moves the read position one sample on.
    float popSample() noexcept
    {
        auto index = readPos + delayInt;
        if (index >= totalSize)
            index -= totalSize;

        const auto result = buffer[static_cast<size_t> (index)];
        if (--readPos < 0)
            readPos += totalSize;
        return result;
    }

    void pushSample (float sample) noexcept
    {
        buffer[static_cast<size_t> (writePos)] = sample;
        if (--writePos < 0)
            writePos += totalSize;
    }

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    int totalSize = 4;
    int writePos = 0, readPos = 0;
    int delayInt = 0;
};
