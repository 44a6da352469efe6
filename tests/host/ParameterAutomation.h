#pragma once

// Host automation from a thread of its own: every parameter of the plug-in set to a random value
// through the host's parameter interface, round after round, while the audio thread processes.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

class ParameterAutomation
{
public:
    ParameterAutomation (juce::AudioPluginInstance& instance, juce::int64 seed);
    ~ParameterAutomation();

    void start();
    void stop();

    // Rounds in which every parameter was set.
    juce::int64 rounds() const { return roundCounter.load(); }

    // Called by the audio thread before a block: returns once a whole round has been set since the
    // last call, so that every block sees every parameter changed.
    void waitForFreshRound();
    int numParameters() const { return (int)parameters.size(); }

private:
    void run();

    std::vector<juce::AudioProcessorParameter*> parameters;
    juce::int64 lastRoundSeen = 0;
    juce::Random random;
    std::thread thread;
    std::atomic<bool> keepGoing{ false };
    std::atomic<juce::int64> roundCounter{ 0 };
};
