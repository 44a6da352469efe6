#pragma once

// Feeds a hosted plug-in blocks of looped noise, as a host's audio thread does, and times them in the
// calling thread's CPU time.

#include <juce_audio_processors/juce_audio_processors.h>

// The calling thread's CPU time in seconds. CPU time rather than wall time: on a shared machine a run
// that is preempted would otherwise be charged for its neighbours' work; on a quiet machine the two agree.
double threadCpuSeconds() noexcept;

class BlockRunner
{
public:
    explicit BlockRunner (int maxBlockSize);

    // Processes the given number of blocks of blockSize frames (up to the maximum) and returns the
    // CPU seconds they took. Copying the input into the block costs the same for every contender and
    // is a small fraction of a percent of a run.
    double run (juce::AudioPluginInstance& instance, int blockSize, int numBlocks);

    // Processes one block and returns the CPU seconds of the plug-in's call alone.
    double runOne (juce::AudioPluginInstance& instance, int blockSize);

    // RMS of the louder channel of the last block: proof that a contender processes.
    float outputLevel() const;

private:
    void fill (int blockSize);

    juce::AudioBuffer<float> source, io;
    juce::MidiBuffer midi;
    int position = 0, lastBlockSize = 0;
};
