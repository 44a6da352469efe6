/*
 * Copies looped noise block by block into one buffer that the plug-in processes in place, so the
 * buffer is refilled before each call. The read position carries on from block to block, whichever
 * way they are run; the two ways differ in whether the refill falls inside the timed span.
 */
#include "BlockRunner.h"

#include <algorithm>
#include <ctime>

double threadCpuSeconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

namespace
{
// One second of noise at -6 dBFS peak, looped through every run.
juce::AudioBuffer<float> makeSource()
{
    juce::AudioBuffer<float> source (2, 48000);
    // The fixed seed gives every runner the same input, so runs can be compared.
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < source.getNumSamples(); ++k)
            source.setSample (c, k, random.nextFloat() - 0.5f);
    return source;
}
} // namespace

BlockRunner::BlockRunner (int maxBlockSize) : source (makeSource()), io (2, maxBlockSize) {}

void BlockRunner::fill (int blockSize)
{
    // The buffer's length is the block's, as a host hands it over; its memory is kept.
    io.setSize (2, blockSize, false, false, true);
    for (int done = 0; done < blockSize;)
    {
        // With 512-frame blocks from position 0, the 94th starts at 47616: it takes 384 frames,
        // wraps, then takes 128 from the start.
        const auto length = std::min (blockSize - done, source.getNumSamples() - position);
        for (int c = 0; c < 2; ++c)
            io.copyFrom (c, done, source, c, position, length);
        done += length;
        position = (position + length) % source.getNumSamples();
    }
    // Drops any events the previous call left behind.
    midi.clear();
    lastBlockSize = blockSize;
}

double BlockRunner::run (juce::AudioPluginInstance& instance, int blockSize, int numBlocks)
{
    const auto start = threadCpuSeconds();
    for (int b = 0; b < numBlocks; ++b)
    {
        fill (blockSize);
        instance.processBlock (io, midi);
    }
    return threadCpuSeconds() - start;
}

double BlockRunner::runOne (juce::AudioPluginInstance& instance, int blockSize)
{
    fill (blockSize);
    const auto start = threadCpuSeconds();
    instance.processBlock (io, midi);
    return threadCpuSeconds() - start;
}

float BlockRunner::outputLevel() const
{
    return std::max (io.getRMSLevel (0, 0, lastBlockSize), io.getRMSLevel (1, 0, lastBlockSize));
}
