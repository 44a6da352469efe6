#pragma once

// Drives a hosted instance the way a host's audio thread does: block after block, input in, output
// checked, with the audio-thread probe armed around every processBlock call at or below the
// prepared block size.

#include "AudioThreadProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// What the audio thread saw over a run.
struct AudioRunFigures
{
    juce::int64 blocks = 0;
    juce::int64 samples = 0;
    juce::int64 nonFiniteSamples = 0;
    juce::int64 firstNonFiniteAt = -1; // sample index in the run
    float peak = 0.0f;

    // Only blocks no longer than the prepared maximum are probed.
    juce::int64 probedBlocks = 0;
    AudioThreadProbe::Counts probe;

    // Blocks the probe could not follow, and blocks in which the callback lock was another object
    // than in the first one (either would make the attribution to the processor doubtful).
    juce::int64 unfollowedBlocks = 0;

    void add (const AudioRunFigures& other);

    double secondsOfAudio (double sampleRate) const { return (double)samples / sampleRate; }
};

class AudioLoop
{
public:
    AudioLoop (juce::AudioPluginInstance& instance, double sampleRate, int maxBlockSize, int numChannels);

    // Called on the audio thread before each block; returns the block's length (0 and more).
    std::function<int()> nextBlockLength = [this] { return maxBlockSize; };

    // Fills the input of the next block; silence unless set.
    std::function<void (juce::AudioBuffer<float>&)> fillInput = [] (juce::AudioBuffer<float>& b) { b.clear(); };

    // Fills the MIDI of the next block of the given length; none unless set.
    std::function<void (juce::MidiBuffer&, int)> fillMidi;

    // Seen after each block, on the audio thread.
    std::function<void (const juce::AudioBuffer<float>&)> onOutput;

    // Renders at least this many samples on the calling thread.
    void render (juce::int64 numSamples);

    // Renders on a thread of its own until stop() (or until numSamples, when given); as fast as it
    // can, or paced like a sound card when paceInRealTime is set.
    bool paceInRealTime = false;
    void start (juce::int64 numSamples = -1);
    void stop();
    bool isRunning() const { return running.load(); }
    juce::int64 blocksDone() const { return blockCounter.load(); }

    // Thread CPU time of each processBlock call in nanoseconds, when recording.
    bool recordBlockTimes = false;
    std::vector<double> blockTimesNs;

    AudioRunFigures figures;

    const double sampleRate;
    const int maxBlockSize;
    const int numChannels;

private:
    void renderOneBlock();

    juce::AudioPluginInstance& instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::thread thread;
    std::atomic<bool> keepGoing{ false }, running{ false };
    std::atomic<juce::int64> blockCounter{ 0 };
};

// Asserts that the processor neither allocated nor locked in any probed block of a run (nothing is
// checked where the probe is unavailable).
void expectRealtimeSafe (const AudioRunFigures& figures);

// Short human-readable accounts of a run for the test log.
juce::String describe (const AudioRunFigures& figures, double sampleRate);
juce::String describeAudioThread (const AudioRunFigures& figures);
