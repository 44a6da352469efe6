#pragma once

#include "Core/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The undo and redo arrows of the editor's header. Each arrow is disabled (and faded) while there is
// nothing to undo or redo; they follow the history's change messages. The window's shortcuts
// (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) call undo () and redo ().
class HeaderHistoryButtons : public juce::Component, private juce::ChangeListener
{
public:
    static constexpr int buttonSize = 24;
    static constexpr int buttonGap = 6;
    static constexpr int preferredWidth = 2 * buttonSize + buttonGap;

    explicit HeaderHistoryButtons (EditHistory& history);
    ~HeaderHistoryButtons() override;

    // Called after an undo or redo changed the settings, so the window can show them at once.
    std::function<void()> onSettingsReplaced;

    // One step back or forward, as the arrows and keys do; false when there was none.
    bool undo();
    bool redo();

    // Enables the arrows from the history.
    void refresh();

    void resized() override;

    juce::ShapeButton& getUndoButton() noexcept { return undoButton; }
    juce::ShapeButton& getRedoButton() noexcept { return redoButton; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    bool takeStep (bool (EditHistory::*step)());

    EditHistory& history;
    juce::ShapeButton undoButton, redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderHistoryButtons)
};
