#include "AudioLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace
{
// Counts processor time of the calling thread alone, so time spent waiting or preempted does not
// show.
double threadCpuTimeNs() noexcept
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1.0e9 + (double)t.tv_nsec;
}

// Leaves callbackLock and overflowed alone; addBlock() judges those block by block.
void accumulate (AudioThreadProbe::Counts& total, const AudioThreadProbe::Counts& part)
{
    total.allocations += part.allocations;
    // A part without allocations carries size 0, which would wipe out the last real size.
    if (part.allocations > 0)
        total.lastAllocationSize = part.lastAllocationSize;
    total.locks += part.locks;
    total.wrapperAllocations += part.wrapperAllocations;
    total.wrapperLocks += part.wrapperLocks;
    total.processorCalls += part.processorCalls;
}

void addBlock (AudioRunFigures& figures, const AudioThreadProbe::Counts& block)
{
    ++figures.probedBlocks;
    accumulate (figures.probe, block);

    // The first lock found becomes the reference for the whole run. A block with no lock found is
    // not counted as unfollowed; it shows up as a missing processor call.
    auto& callbackLock = figures.probe.callbackLock;
    if (callbackLock == nullptr)
        callbackLock = block.callbackLock;
    if (block.overflowed || (block.callbackLock != nullptr && block.callbackLock != callbackLock))
        ++figures.unfollowedBlocks;
}
} // namespace

// Keeps a reference to the instance, which must outlive the loop and be prepared by the caller.
AudioLoop::AudioLoop (juce::AudioPluginInstance& pluginInstance, double rate, int maxBlock, int channels) :
    sampleRate (rate), maxBlockSize (maxBlock), numChannels (channels), instance (pluginInstance),
    buffer (channels, std::max (maxBlock, 1))
{
}

void AudioLoop::renderOneBlock()
{
    const auto length = std::max (0, nextBlockLength());
    if (length > buffer.getNumSamples())
        buffer.setSize (numChannels, length);

    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, 0, length);
    fillInput (block);
    midi.clear();
    if (fillMidi)
        fillMidi (midi, length);

    const auto probed = length <= maxBlockSize;
    const auto before = recordBlockTimes ? threadCpuTimeNs() : 0.0;
    if (probed)
    {
        AudioThreadProbe::Counts counts;
        {
            AudioThreadProbe::Scope scope;
            instance.processBlock (block, midi);
            counts = scope.counts();
        }
        addBlock (figures, counts);
    }
    else
    {
        instance.processBlock (block, midi);
    }
    if (recordBlockTimes)
        blockTimesNs.push_back (threadCpuTimeNs() - before);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* samples = block.getReadPointer (c);
        for (int k = 0; k < length; ++k)
        {
            const auto v = samples[k];
            if (!std::isfinite (v))
            {
                if (figures.firstNonFiniteAt < 0)
                    figures.firstNonFiniteAt = figures.samples + k;
                ++figures.nonFiniteSamples;
            }
            else
            {
                figures.peak = std::max (figures.peak, std::abs (v));
            }
        }
    }

    if (onOutput)
        onOutput (block);

    ++figures.blocks;
    figures.samples += length;
    blockCounter.fetch_add (1, std::memory_order_release);
}

// Works in whole blocks, so 1000 samples in blocks of 512 render 1024. The lengths must not stay
// 0, or the loop does not end.
void AudioLoop::render (juce::int64 numSamples)
{
    const auto end = figures.samples + numSamples;
    while (figures.samples < end)
        renderOneBlock();
}

void AudioLoop::start (juce::int64 numSamples)
{
    // Both flags are set before the thread exists, so isRunning() is true as soon as start()
    // returns. A finished thread still needs stop() before another start(), because assigning over
    // a joinable std::thread terminates the program.
    keepGoing = true;
    running = true;
    thread = std::thread (
        [this, numSamples]
        {
            const auto first = figures.samples;
            const auto end = numSamples < 0 ? std::numeric_limits<juce::int64>::max() : first + numSamples;
            const auto started = juce::Time::getMillisecondCounterHiRes();
            while (keepGoing.load (std::memory_order_acquire) && figures.samples < end)
            {
                renderOneBlock();
                if (paceInRealTime)
                {
                    // Measured from the start of the run, so rounding in the sleeps does not add
                    // up: 48000 samples at 48 kHz are due after 1000 ms.
                    const auto due = started + 1000.0 * (double)(figures.samples - first) / sampleRate;
                    const auto ahead = due - juce::Time::getMillisecondCounterHiRes();
                    if (ahead > 1.0)
                        juce::Thread::sleep ((int)ahead);
                }
            }
            running = false;
        });
}

// Also fine when the thread has already ended by itself or was not started.
void AudioLoop::stop()
{
    keepGoing = false;
    if (thread.joinable())
        thread.join();
}

// firstNonFiniteAt is not merged, being an index into a single run.
void AudioRunFigures::add (const AudioRunFigures& other)
{
    blocks += other.blocks;
    samples += other.samples;
    nonFiniteSamples += other.nonFiniteSamples;
    peak = std::max (peak, other.peak);
    probedBlocks += other.probedBlocks;
    unfollowedBlocks += other.unfollowedBlocks;
    accumulate (probe, other.probe);
}

void expectRealtimeSafe (const AudioRunFigures& figures)
{
    if (!AudioThreadProbe::isAvailable())
        return;

    // Without a processor call seen, zero allocations and locks would prove nothing.
    EXPECT_GT (figures.probe.processorCalls, 0) << "the processor was never seen running";
    EXPECT_EQ (figures.unfollowedBlocks, 0) << "blocks the probe could not attribute";
    EXPECT_EQ (figures.probe.allocations, 0)
        << "the processor allocated; the last request was for " << figures.probe.lastAllocationSize << " bytes";
    EXPECT_EQ (figures.probe.locks, 0) << "the processor took a lock";
}

juce::String describeAudioThread (const AudioRunFigures& figures)
{
    if (!AudioThreadProbe::isAvailable())
        return "audio thread not probed in this build";

    juce::String s;
    s << "in " << figures.probedBlocks << " probed blocks the processor ran " << figures.probe.processorCalls
      << " times with " << figures.probe.allocations << " allocations and " << figures.probe.locks
      << " locks; the wrapper around it made " << figures.probe.wrapperAllocations << " allocations and took "
      << figures.probe.wrapperLocks << " locks";
    return s;
}

juce::String describe (const AudioRunFigures& figures, double sampleRate)
{
    juce::String s;
    s << juce::String (figures.secondsOfAudio (sampleRate), 1) << " s of audio in " << figures.blocks
      << " blocks, peak " << juce::String (figures.peak, 3) << ", " << figures.nonFiniteSamples
      << " non-finite samples; " << describeAudioThread (figures);
    return s;
}
