#pragma once

#include "Core/CompareSlots.h"
#include "Core/LiveSettings.h"
#include "Core/SettingsSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <vector>

// The undo history of what the user does in the editor. It lives with the plug-in, so it
// survives closing and reopening the window; it is not part of the host state.
//
// A step is recorded around a user action: beginStep takes the settings (the 59 values and the
// A/B slots), endStep takes them again and, if anything changed, stores a step holding only the
// entries that changed, with their values before and after. Undo writes the before-values of those
// entries back and redo the after-values, so a change made in between by host automation to
// anything else is left alone. Steps nest: only the outermost endStep records, so a knob drag of
// any length, or a preset load that writes 59 values, is one step.
//
// The editor opens and closes steps (gestures of its controls, tap edits, preset loads, A/B);
// host automation and state restores never do, so they are not recorded. Everything here runs on
// the message thread, except clearLater. Undo and redo go through the parameters (one gesture
// each, so the host records them) and the tap set, like any edit: the audio thread sees nothing new.
class EditHistory
{
public:
    // At least this many steps are kept; older ones are dropped.
    static constexpr int maxSteps = 200;

    EditHistory (const LiveSettings& settings, CompareSlots& slots);
    ~EditHistory();

    void beginStep();
    void endStep();

    // edit as one step.
    void recordStep (const std::function<void()>& edit);

    bool canUndo();
    bool canRedo();

    // Return false when there is nothing to undo or redo, or while a step is open.
    bool undo();
    bool redo();

    // Forgets every step. clearLater may be called from any thread (a host state restore): the
    // history is then cleared by the next call on the message thread, and a step open meanwhile is
    // dropped, since its settings before were overwritten by the restore.
    void clear();
    void clearLater() noexcept;

    // True while undo or redo writes the settings; steps begun then are ignored.
    bool isApplying() const noexcept { return applying; }
    bool isStepOpen() const noexcept { return openSteps > 0; }

    // Sends a change message whenever steps are added, undone, redone or cleared.
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept { return undoManager; }

private:
    struct Snapshot
    {
        SettingsSnapshot settings;
        CompareSlots::State slots;
    };
    class Step;

    Snapshot captureNow() const;
    void applyPendingClear();
    void restore (const std::vector<int>& entries, const std::vector<float>& values, const CompareSlots::State* slots);

    const LiveSettings settings;
    CompareSlots& compareSlots;
    juce::UndoManager undoManager;
    Snapshot before;
    int openSteps = 0;
    bool stepSpoiled = false;
    bool applying = false;
    std::atomic<bool> clearRequested{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
