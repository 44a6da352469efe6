#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Tells an LV2 host the current value of every parameter again. The framework's LV2 wrapper sends
// the host a parameter's value only when a parameter reports a change, so a host that keeps its own
// copy of the values (its controls, its automation lanes) would otherwise never learn the values the
// plug-in starts with, restores from a state or loads from a preset. Re-reporting each value through
// the parameter's listeners reaches the wrapper, which sends it at its next run.
//
// Some hosts forward what the plug-in sends to their controls only once their window is open, and
// then ask for the values (patch:Get), which the framework's wrapper does not answer; so the values
// are also reported again 0.3 s, 1 s and 3 s after audio first runs.
//
// Other formats read the values from the processor themselves, and a repeated report would reach
// their hosts as an edit, so there requests do nothing.
class ParameterAnnouncer : private juce::Timer
{
public:
    explicit ParameterAnnouncer (juce::AudioProcessor& processor);
    ~ParameterAnnouncer() override;

    // Any thread, without locking or allocating: the values are reported on the message thread
    // within a few tens of milliseconds.
    void request() noexcept;

    // Told by the audio thread at every block, without locking or allocating.
    void blockProcessed() noexcept { audioRan.store (true, std::memory_order_relaxed); }

    // Reports every parameter's current value now (message thread).
    void announce();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::atomic<bool> requested{ false };
    std::atomic<bool> audioRan{ false };
    juce::uint32 audioStartMs = 0; // when the timer first saw audio running; 0 before
    int repeatsDone = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterAnnouncer)
};
