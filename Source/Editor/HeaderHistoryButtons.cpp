/*
 * Turns the two arrows and the editor's shortcuts into steps through one shared EditHistory.
 * Clicks and outside calls to undo() and redo() meet in takeStep(), which runs the step, reports a
 * success through onSettingsReplaced and then refreshes the arrows. refresh() also runs on the
 * history's change messages, so steps taken elsewhere show up too. The history is held by
 * reference and must outlive the buttons.
 */
#include "Editor/HeaderHistoryButtons.h"

#include "Controls/Palette.h"

namespace
{
constexpr float disabledAlpha = 0.35f;

const char* const undoTooltip = "Undo the last change (Ctrl+Z).";
const char* const redoTooltip = "Redo the change undone last (Ctrl+Shift+Z or Ctrl+Y).";

// A hooked arrow in the unit square pointing left (undo); mirrored for redo. Set apart from the
// preset arrows' plain triangles next to it.
juce::Path hookedArrow (bool pointingRight)
{
    juce::Path stem;
    stem.startNewSubPath (0.88f, 0.92f);
    stem.cubicTo (0.88f, 0.50f, 0.66f, 0.34f, 0.34f, 0.34f);

    juce::Path arrow;
    juce::PathStrokeType (0.15f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (arrow, stem);
    arrow.addTriangle (0.04f, 0.34f, 0.40f, 0.04f, 0.40f, 0.64f);

    // Maps x to 1 - x: the arrow's tip at 0.04 lands at 0.96, still inside the unit square.
    if (pointingRight)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f));
    return arrow;
}

void setUpArrow (juce::ShapeButton& button, bool pointingRight, const char* tooltip)
{
    // The path is fitted to the button with its proportions kept; the button does not resize
    // itself to the path.
    button.setShape (hookedArrow (pointingRight), false, true, false);
    button.setTooltip (tooltip);
    button.setTitle (button.getName());
}
} // namespace

HeaderHistoryButtons::HeaderHistoryButtons (EditHistory& h) :
    history (h), undoButton ("Undo", Palette::sky, Palette::sky.brighter (0.3f), Palette::sky),
    redoButton ("Redo", Palette::sky, Palette::sky.brighter (0.3f), Palette::sky)
{
    setUpArrow (undoButton, false, undoTooltip);
    setUpArrow (redoButton, true, redoTooltip);
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    history.getChangeBroadcaster().addChangeListener (this);
    refresh();
}

HeaderHistoryButtons::~HeaderHistoryButtons()
{
    history.getChangeBroadcaster().removeChangeListener (this);
}

bool HeaderHistoryButtons::undo()
{
    return takeStep (&EditHistory::undo);
}

bool HeaderHistoryButtons::redo()
{
    return takeStep (&EditHistory::redo);
}

bool HeaderHistoryButtons::takeStep (bool (EditHistory::*step)())
{
    const bool done = (history.*step)();
    // The refresh comes after the callback, so the arrows also show whatever it did to the
    // history. A step that was not there skips the callback but still refreshes.
    if (done && onSettingsReplaced != nullptr)
        onSettingsReplaced();
    refresh();
    return done;
}

void HeaderHistoryButtons::refresh()
{
    const bool undoable = history.canUndo();
    const bool redoable = history.canRedo();
    undoButton.setEnabled (undoable);
    undoButton.setAlpha (undoable ? 1.0f : disabledAlpha);
    redoButton.setEnabled (redoable);
    redoButton.setAlpha (redoable ? 1.0f : disabledAlpha);
}

void HeaderHistoryButtons::resized()
{
    // With a height of 40, y is (40 - 24) / 2 = 8. The redo arrow starts at 24 + 6 = 30 and ends
    // at 54, which is preferredWidth.
    const int y = (getHeight() - buttonSize) / 2;
    undoButton.setBounds (0, y, buttonSize, buttonSize);
    redoButton.setBounds (buttonSize + buttonGap, y, buttonSize, buttonSize);
}
