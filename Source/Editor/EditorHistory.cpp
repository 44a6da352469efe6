// Undo/redo and A/B compare in the editor: the header buttons and keys, the tap timeline's edit
// steps, and showing settings that the history or a slot switch replaced.

#include "Editor/KestrovaAudioProcessorEditor.h"

namespace
{
constexpr int historyGap = 14;
} // namespace

void KestrovaAudioProcessorEditor::buildHistoryAndCompare()
{
    historyButtons.onSettingsReplaced = [this] { showReplacedSettings(); };
    compareButtons.onSettingsReplaced = [this] { showReplacedSettings(); };
    addAndMakeVisible (historyButtons);
    addAndMakeVisible (compareButtons);

    // Undo and redo are the window's shortcuts whether or not there is a step to take, so they
    // never fall through to the host's own undo (a text being typed keeps its own).
    using Shift = EditorShortcuts::Shift;
    shortcuts.add (EditorShortcuts::commandWith ({ 'Z', 'z' }, Shift::notHeld), [this] { historyButtons.undo(); });
    shortcuts.add (EditorShortcuts::commandWith ({ 'Z', 'z' }, Shift::held), [this] { historyButtons.redo(); });
    shortcuts.add (EditorShortcuts::commandWith ({ 'Y', 'y' }, Shift::notHeld), [this] { historyButtons.redo(); });

    // The history belongs to the plug-in and outlives the window, so the timeline's edits reach
    // it directly.
    auto& history = context.editHistory;
    tapEditor.onEditBegin = [&history] { history.beginStep(); };
    tapEditor.onEditEnd = [&history] { history.endStep(); };
}

void KestrovaAudioProcessorEditor::layOutHistoryAndCompare (juce::Rectangle<int>& row, int rowH)
{
    const auto remaining = [&row] (int wanted) { return juce::jmin (wanted, row.getWidth()); };

    const auto compareSlot = row.removeFromRight (remaining (CompareButtons::preferredWidth));
    compareButtons.setBounds (compareSlot.getX(), row.getY() + (rowH - CompareButtons::buttonHeight) / 2,
                              compareSlot.getWidth(), CompareButtons::buttonHeight);
    row.removeFromRight (remaining (historyGap));

    const auto historySlot = row.removeFromRight (remaining (HeaderHistoryButtons::preferredWidth));
    historyButtons.setBounds (historySlot.getX(), row.getY() + (rowH - HeaderHistoryButtons::buttonSize) / 2,
                              historySlot.getWidth(), HeaderHistoryButtons::buttonSize);
    row.removeFromRight (remaining (historyGap));
}

void KestrovaAudioProcessorEditor::showReplacedSettings()
{
    // The preset bar names the preset that the settings now equal. When they equal none, it keeps
    // the name it showed (the Save button then says they differ from it).
    if (presetBarState.isModified())
    {
        const auto name = presetBarState.currentPresetName;
        const auto values = presetBarState.lastAppliedValues;
        const auto loaded = presetBarState.presetLoaded;
        presetBarState.matchCurrentState();
        if (!presetBarState.presetLoaded)
        {
            presetBarState.currentPresetName = name;
            presetBarState.lastAppliedValues = values;
            presetBarState.presetLoaded = loaded;
        }
    }
    refreshPresetCombo();

    // The refresh the timer would do a moment later: Save button, taps, fading, reverb engine.
    timerCallback();
}
