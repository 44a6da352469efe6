#pragma once

#include "Core/LiveSettings.h"
#include "Core/ParameterAnnouncer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

// The factory presets as the processor's programs, in the order of the editor's preset combo, so
// that hosts list them in their own preset menus (the VST3 program list, the LV2 bundle's presets).
// A program chosen in the host is loaded exactly as the combo loads it.
//
// Hosts may choose a program on any thread, the audio thread included, and loading a preset
// allocates and notifies listeners: a choice made off the message thread is only noted, without
// locking or allocating, and loaded on the message thread within a few tens of milliseconds.
//
// Such a choice waits at least one full poll of the message thread before it loads, so that a state
// the host restores right after it (hosts restore from their own thread, which a plug-in's message
// thread need not be) always supersedes it, however the poll falls. A load and a restore never run
// side by side: they exclude each other (neither runs on the audio thread).
class HostPrograms : private juce::Timer
{
public:
    // The host hears of program changes through the parameter tree's processor, and its values again
    // through the announcer.
    HostPrograms (const LiveSettings& settings, ParameterAnnouncer& announcer);
    ~HostPrograms() override;

    // 65: one program per factory preset.
    static int count();

    // The factory preset's name, or an empty text for an index out of range.
    static juce::String name (int index);

    // The index of the factory preset called "Default".
    static int defaultIndex();

    // The factory preset loaded last, by the host or by the editor (a choice still waiting to be
    // loaded counts as loaded), or "Default" when none was.
    int current() const noexcept;

    // Loads the factory preset at index as the editor's preset list loads it: at once on the message
    // thread, shortly after on it otherwise. An index out of range is ignored.
    void select (int index);

    // Runs a state restore (any thread but the audio thread) in place of a program still waiting to be
    // loaded, and never while a program is being loaded on another thread.
    template <typename Restore> void restoreInstead (Restore&& restore)
    {
        const juce::ScopedLock lock (loading);
        dropPendingChoice();
        restore();
    }

    // Told by the preset bar, on the message thread, after it loaded the factory preset at index.
    // The host is told of the new program unless it chose it itself.
    void noteLoaded (int index);

    // How many factory presets were loaded so far, so that an open editor can tell that one was
    // loaded without it.
    juce::uint32 loadCount() const noexcept { return loads.load(); }

private:
    void timerCallback() override;
    void load (int index);

    // Forgets a program chosen off the message thread that is still waiting to be loaded (any thread).
    void dropPendingChoice() noexcept { pendingChoice.store (0); }

    const LiveSettings settings;
    ParameterAnnouncer& announcer;
    std::atomic<int> loadedIndex;
    // A choice made off the message thread and not loaded yet: its number among such choices in the
    // high half, its index + 1 in the low half; 0 when none waits. Each choice differs from every one
    // before it, so a poll can tell that the choice it finds is the one the poll before found.
    std::atomic<std::uint64_t> pendingChoice{ 0 };
    std::atomic<std::uint32_t> choicesMade{ 0 };
    std::uint64_t choiceSeen = 0;  // what the last poll found (message thread)
    juce::CriticalSection loading; // held by a load and by a restore
    std::atomic<juce::uint32> loads{ 0 };
    bool loadingForHost = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostPrograms)
};
