/*
 * Turns pairs of snapshots into undoable steps. beginStep takes the first snapshot and endStep the
 * second; the Step built from them goes to the undo manager, which calls back into restore to
 * write the values for undo and redo. openSteps counts nesting, applying shuts out new steps while
 * restore writes, and a clear asked for through clearLater waits in an atomic flag until another
 * call picks it up.
 */
#include "Core/EditHistory.h"

#include <vector>

// One recorded step: the entries that changed with their values before and after, and the A/B
// slots before and after when the step changed them (a switch or a copy).
class EditHistory::Step : public juce::UndoableAction
{
public:
    Step (EditHistory& h, const Snapshot& before, const Snapshot& after) : history (h)
    {
        for (int i = 0; i < SettingsSnapshot::size; ++i)
        {
            const auto was = before.settings.values[(size_t)i];
            const auto now = after.settings.values[(size_t)i];
            if (!SettingsSnapshot::sameValue (was, now))
            {
                entries.push_back (i);
                valuesBefore.push_back (was);
                valuesAfter.push_back (now);
            }
        }

        slotsChanged = before.slots != after.slots;
        slotsBefore = before.slots;
        slotsAfter = after.slots;
    }

    bool isEmpty() const noexcept { return entries.empty() && !slotsChanged; }

    // The first perform comes right after the edit itself and finds nothing left to write.
    bool perform() override
    {
        history.restore (entries, valuesAfter, slotsChanged ? &slotsAfter : nullptr);
        return true;
    }

    bool undo() override
    {
        history.restore (entries, valuesBefore, slotsChanged ? &slotsBefore : nullptr);
        return true;
    }

    // Every step counts as one unit, so the manager's limits count steps.
    int getSizeInUnits() override { return 1; }

private:
    EditHistory& history;
    std::vector<int> entries;
    std::vector<float> valuesBefore, valuesAfter;
    bool slotsChanged = false;
    CompareSlots::State slotsBefore, slotsAfter;
};

EditHistory::EditHistory (const LiveSettings& s, CompareSlots& slots) :
    settings (s), compareSlots (slots), undoManager (maxSteps, maxSteps)
{
}

EditHistory::~EditHistory()
{
    undoManager.clearUndoHistory();
}

EditHistory::Snapshot EditHistory::captureNow() const
{
    return { SettingsSnapshot::capture (settings), compareSlots.getState() };
}

void EditHistory::beginStep()
{
    if (applying)
        return;

    // Runs before the count goes up, so a waiting clear does not spoil an outermost step that is
    // only now starting.
    applyPendingClear();
    if (openSteps++ == 0)
    {
        before = captureNow();
        stepSpoiled = false;
    }
}

void EditHistory::endStep()
{
    if (applying || openSteps == 0)
        return;

    // Runs while the step still counts as open, so a clear requested since beginStep marks it
    // spoiled and its outdated first snapshot is not used.
    applyPendingClear();
    // The count drops for a spoiled step too: with two open it goes 2, 1, 0 and nothing is
    // recorded, then the next outermost beginStep resets the flag.
    if (--openSteps > 0 || stepSpoiled)
        return;

    auto step = std::make_unique<Step> (*this, before, captureNow());
    if (step->isEmpty())
        return;

    // Without a new transaction the manager would join this step to the previous one, and one undo
    // would revert both. perform takes ownership of the released step.
    undoManager.beginNewTransaction();
    undoManager.perform (step.release());
}

void EditHistory::recordStep (const std::function<void()>& edit)
{
    beginStep();
    edit();
    endStep();
}

bool EditHistory::canUndo()
{
    applyPendingClear();
    return undoManager.canUndo();
}

bool EditHistory::canRedo()
{
    applyPendingClear();
    return undoManager.canRedo();
}

bool EditHistory::undo()
{
    applyPendingClear();
    if (openSteps > 0 || !undoManager.canUndo())
        return false;
    return undoManager.undo();
}

bool EditHistory::redo()
{
    applyPendingClear();
    if (openSteps > 0 || !undoManager.canRedo())
        return false;
    return undoManager.redo();
}

void EditHistory::clear()
{
    clearRequested = false;
    undoManager.clearUndoHistory();
    if (openSteps > 0)
        stepSpoiled = true;
}

void EditHistory::clearLater() noexcept
{
    clearRequested = true;
}

void EditHistory::applyPendingClear()
{
    if (clearRequested.exchange (false))
        clear();
}

void EditHistory::restore (const std::vector<int>& entries, const std::vector<float>& values,
                           const CompareSlots::State* slots)
{
    const juce::ScopedValueSetter<bool> applyingNow (applying, true);

    // Starting from the live values keeps entries outside the step: if it changed entry 3 from 0.2
    // to 0.7 and entry 5 has since become 0.9, undo sets entry 3 to 0.2 and leaves entry 5 at 0.9.
    auto target = SettingsSnapshot::capture (settings);
    for (size_t k = 0; k < entries.size(); ++k)
        target.values[(size_t)entries[k]] = values[k];
    target.applyTo (settings);

    if (slots != nullptr)
        compareSlots.setState (*slots);
}
