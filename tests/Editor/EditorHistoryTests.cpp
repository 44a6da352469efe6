// Undo, redo and A/B compare as the user meets them in the window.

#include "Controls/ControlTestSupport.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EditorTestSupport;
using ControlTestSupport::mouseAt;
using Slot = CompareSlots::Slot;

namespace
{
// The settings and the A/B slots: everything an undo step may have to put back.
struct Everything
{
    SettingsSnapshot settings;
    CompareSlots::State slots;

    // Google Test's ASSERT_NE and EXPECT_EQ need these operators. Comparing both parts means a
    // step that restores the knobs but leaves the slots altered still counts as a mismatch.
    bool operator== (const Everything& other) const { return settings == other.settings && slots == other.slots; }
    bool operator!= (const Everything& other) const { return !(*this == other); }
};

// EditorFixture is a base class, so it is built before the editor member and destroyed after it.
// The window can therefore use the fixture in its initialiser and until its own destruction.
struct EditorHistoryTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();

    Everything everything()
    {
        return { SettingsSnapshot::capture (processor.getLiveSettings()), processor.getCompareSlots().getState() };
    }

    TapTimelineEditor& timeline() { return editor->getTapEditor(); }

    // Works out the position afresh from the tap's current time and level, so it stays right after
    // earlier actions have moved taps. The index is 0-based: tap 0 is the one stored as
    // "tap1TimeMs".
    juce::Point<float> markerOf (int tap)
    {
        const auto& view = timeline().getTapView (tap);
        const auto geometry = timeline().getGeometry();
        return { geometry.xForTime (view.timeMs), geometry.yForLevel (view.level) };
    }

    // Press and release share one point with no drag between them, so the timeline sees a plain
    // click.
    void clickTimeline (juce::Point<float> p)
    {
        timeline().mouseDown (mouseAt (timeline(), p.x, p.y));
        timeline().mouseUp (mouseAt (timeline(), p.x, p.y));
    }

    // triggerClick only posts the click, so messages are pumped until `done` sees its effect. The
    // condition must be false beforehand, or the wait ends before the click has run. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void click (juce::Button& button, const std::function<bool()>& done)
    {
        button.triggerClick();
        ASSERT_TRUE (pumpUntil (done, 2000));
    }

    // Each move is measured from the centre, not from the previous one, and goes 2 pixels further
    // up: 30 moves end 60 pixels above. The release repeats the last position, so it adds no
    // travel.
    void dragKnob (const char* id, int moves)
    {
        auto& slider = editor->findKnob (id)->slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseAt (slider, centre.x, centre.y));
        for (int move = 1; move <= moves; ++move)
            slider.mouseDrag (mouseAt (slider, centre.x, centre.y - 2.0f * (float)move));
        slider.mouseUp (mouseAt (slider, centre.x, centre.y - 2.0f * (float)moves));
    }

    // A JUCE slider keeps its text box as a child Label. The synchronous notification makes the
    // slider take the value before this returns, so no pumping is needed.
    void typeInto (const char* id, const juce::String& text)
    {
        for (auto* child : editor->findKnob (id)->slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText (text, juce::sendNotificationSync);
    }

    bool pressKey (int keyCode, int modifiers)
    {
        // A key no control used reaches the window, whose shortcuts take it.
        return editor->keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), 0));
    }
};
} // namespace

TEST_F (EditorHistoryTest, EveryUserActionIsOneStepThatUndoAndRedoPutBackExactly)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorHistoryTest&)> act;
    };

    // The cases share one editor and run in order, each starting from the state the previous one
    // left. "copy B to A" relies on B having just been made active, and "switch back to A" relies
    // on B still being active.
    const Case cases[] = {
        { "knob drag of 30 moves", [] (EditorHistoryTest& t) { t.dragKnob (ParamIDs::feedback, 30); } },
        { "typed value", [] (EditorHistoryTest& t) { t.typeInto (ParamIDs::toneHz, "3500"); } },
        { "switch",
          [] (EditorHistoryTest& t)
          {
              auto& button = t.editor->findToggle (ParamIDs::pingPong)->button;
              t.click (button, [&] { return button.getToggleState(); });
          } },
        { "filter type",
          [] (EditorHistoryTest& t)
          {
              auto& selector = t.editor->getFilterSelector();
              const auto segment = selector.getSlotBounds (2).getCentre();
              // Only a press is sent, so the selector has to make its choice and finish its step
              // on mouse down.
              selector.mouseDown (mouseAt (selector, segment.x, segment.y));
          } },
        { "list choice", [] (EditorHistoryTest& t)
          { t.editor->findCombo (ParamIDs::delayTimeMode)->box.setSelectedId (3, juce::sendNotificationSync); } },
        { "tap added",
          [] (EditorHistoryTest& t) {
              t.clickTimeline ({ 500.0f, 120.0f });
          } },
        { "tap moved",
          [] (EditorHistoryTest& t)
          {
              auto& timeline = t.timeline();
              // Read once before the press, because the marker moves with the drag and the offsets
              // must stay relative to the start.
              const auto from = t.markerOf (0);
              timeline.mouseDown (mouseAt (timeline, from.x, from.y));
              for (int move = 1; move <= 10; ++move)
                  timeline.mouseDrag (mouseAt (timeline, from.x + 9.0f * (float)move, from.y - 3.0f * (float)move));
              // Ten moves of 9 right and 3 up end at +90 and -30, so the release is exactly where
              // the last move was.
              timeline.mouseUp (mouseAt (timeline, from.x + 90.0f, from.y - 30.0f));
          } },
        { "tap removed",
          [] (EditorHistoryTest& t)
          {
              // The click lands 14 pixels right of and above the marker's centre, where the
              // timeline takes it as a removal. Like the 54 and 22 pixel offsets from the right
              // edge below, it is tied to the timeline's layout and must change with it.
              const auto marker = t.markerOf (1);
              t.clickTimeline ({ marker.x + 14.0f, marker.y - 14.0f });
          } },
        { "dice rolled",
          [] (EditorHistoryTest& t) {
              t.clickTimeline ({ (float)t.timeline().getWidth() - 54.0f, 16.0f });
          } },
        { "taps cleared",
          [] (EditorHistoryTest& t) {
              t.clickTimeline ({ (float)t.timeline().getWidth() - 22.0f, 16.0f });
          } },
        { "preset from the list",
          [] (EditorHistoryTest& t) { t.editor->getPresetCombo().setSelectedId (20, juce::sendNotificationSync); } },
        { "preset by arrow",
          [] (EditorHistoryTest& t)
          {
              const auto before = t.editor->getPresetBarState().currentPresetName;
              t.click (t.editor->getNextPresetButton(),
                       [&] { return t.editor->getPresetBarState().currentPresetName != before; });
          } },
        { "switch to B",
          [] (EditorHistoryTest& t)
          {
              auto& button = t.editor->getCompareButtons().getSlotButton (Slot::b);
              t.click (button, [&] { return t.processor.getCompareSlots().getActiveSlot() == Slot::b; });
          } },
        { "copy B to A",
          [] (EditorHistoryTest& t)
          {
              auto& button = t.editor->getCompareButtons().getCopyButton (Slot::b);
              // Copying leaves the active slot as it is, so the wait watches the whole slot state.
              const auto before = t.processor.getCompareSlots().getState();
              t.click (button, [&] { return t.processor.getCompareSlots().getState() != before; });
          } },
        { "switch back to A",
          [] (EditorHistoryTest& t)
          {
              auto& button = t.editor->getCompareButtons().getSlotButton (Slot::a);
              t.click (button, [&] { return t.processor.getCompareSlots().getActiveSlot() == Slot::a; });
          } },
    };

    auto& buttons = editor->getHistoryButtons();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = everything();
        c.act (*this);
        const auto after = everything();
        // Without a real change, the undo and redo comparisons below would pass without proving
        // anything.
        ASSERT_NE (after, before) << "the action changed nothing";
        EXPECT_FALSE (processor.getEditHistory().isStepOpen());

        ASSERT_TRUE (buttons.undo());
        EXPECT_EQ (everything(), before);
        // The timeline's own copy is checked too, straight after the undo and without pumping, so
        // the window must refresh as part of the undo.
        EXPECT_EQ (timeline().getTapView (0).timeMs,
                   before.settings.values[(size_t)SettingsSnapshot::indexOf ("tap1TimeMs")]);

        // Redo also leaves the action applied, which the next case builds on.
        ASSERT_TRUE (buttons.redo());
        EXPECT_EQ (everything(), after);
    }
}

TEST_F (EditorHistoryTest, HostAutomationIsNeitherRecordedNorUndone)
{
    setParameter (ParamIDs::dryWet, 0.9f);
    // Called directly so the editor catches up with the host's write without waiting for its
    // timer.
    editor->timerCallback();
    EXPECT_FALSE (editor->getHistoryButtons().getUndoButton().isEnabled());

    dragKnob (ParamIDs::drive, 12);
    const auto drive = processor.getValueTreeState().getRawParameterValue (ParamIDs::drive)->load();
    // 0.2 is the drive's starting value. The drag must leave it, or the check after the undo would
    // mean nothing.
    ASSERT_NE (drive, 0.2f);
    setParameter (ParamIDs::dryWet, 0.1f);
    setParameter (ParamIDs::drive, drive); // the host writes the same knob again, without a gesture

    ASSERT_TRUE (editor->getHistoryButtons().undo());
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::drive)->load(), 0.2f);
    // Dry/wet was 0.9 when the drag was recorded and stays at 0.1 here, so undo puts back what the
    // step changed, not a whole earlier snapshot.
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::dryWet)->load(), 0.1f);
    // The drag was the only step; neither host write added another.
    EXPECT_FALSE (processor.getEditHistory().canUndo());
}

TEST_F (EditorHistoryTest, KeysAndArrowsFollowTheHistoryWhichOutlivesTheWindow)
{
    // A pointer, not a reference, because it must be aimed at the new window's buttons after the
    // reopening below.
    auto* buttons = &editor->getHistoryButtons();
    EXPECT_FALSE (buttons->getUndoButton().isEnabled());
    EXPECT_FALSE (buttons->getRedoButton().isEnabled());

    const auto start = everything();
    dragKnob (ParamIDs::dryWet, 8);
    const auto edited = everything();
    EXPECT_TRUE (pumpUntil ([&] { return buttons->getUndoButton().isEnabled(); }, 1000)); // on the next message
    EXPECT_FALSE (buttons->getRedoButton().isEnabled());

    // Closing and reopening the window keeps the steps.
    editor.reset();
    editor = openEditor();
    buttons = &editor->getHistoryButtons();
    EXPECT_TRUE (buttons->getUndoButton().isEnabled());

    const int ctrl = juce::ModifierKeys::commandModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    // Each row continues from the one before, beginning at `edited`. `expected` refers to the
    // locals above, which outlive the table.
    struct Case
    {
        const char* what;
        int key, modifiers;
        const Everything& expected;
        bool undoEnabled, redoEnabled;
    } const cases[] = {
        { "Ctrl+Z undoes", 'Z', ctrl, start, false, true },
        { "Ctrl+Z with nothing to undo", 'Z', ctrl, start, false, true },
        { "Ctrl+Shift+Z redoes", 'Z', ctrl | shift, edited, true, false },
        { "Ctrl+Z again", 'z', ctrl, start, false, true },
        { "Ctrl+Y redoes", 'Y', ctrl, edited, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // True even when there is nothing to undo: the window still takes the shortcut.
        EXPECT_TRUE (pressKey (c.key, c.modifiers));
        EXPECT_EQ (everything(), c.expected);
        EXPECT_EQ (buttons->getUndoButton().isEnabled(), c.undoEnabled);
        EXPECT_EQ (buttons->getRedoButton().isEnabled(), c.redoEnabled);
    }

    // Z without a modifier and Ctrl+X are not history shortcuts, so the window must decline them
    // and leave the settings alone.
    EXPECT_FALSE (pressKey ('Z', 0));
    EXPECT_FALSE (pressKey ('X', ctrl));
    EXPECT_EQ (everything(), edited);

    // The arrows do the same.
    click (buttons->getUndoButton(), [&] { return everything() == start; });
    click (buttons->getRedoButton(), [&] { return everything() == edited; });
}

TEST_F (EditorHistoryTest, SwitchingSlotsShowsThePresetTheSettingsEqual)
{
    editor->getPresetCombo().setSelectedId (20, juce::sendNotificationSync);
    const auto presetName = editor->getPresetCombo().getText();
    ASSERT_NE (presetName, "Default");

    auto& compare = editor->getCompareButtons();
    EXPECT_TRUE (compare.getSlotButton (Slot::a).getToggleState());
    EXPECT_TRUE (compare.getCopyButton (Slot::a).isEnabled());
    // Only the active slot can be copied from, so the enabled copy button swaps over with each
    // switch.
    EXPECT_FALSE (compare.getCopyButton (Slot::b).isEnabled());

    compare.select (Slot::b); // B still holds the new instance's settings
    EXPECT_EQ (editor->getPresetCombo().getText(), "Default");
    EXPECT_FALSE (editor->getSaveButton().isVisible());
    EXPECT_TRUE (compare.getSlotButton (Slot::b).getToggleState());
    EXPECT_FALSE (compare.getCopyButton (Slot::a).isEnabled());
    EXPECT_TRUE (compare.getCopyButton (Slot::b).isEnabled());

    dragKnob (ParamIDs::feedback, 5);
    // The Save button's state is refreshed by the timer, so one tick is run by hand.
    editor->timerCallback();
    EXPECT_TRUE (editor->getSaveButton().isVisible()); // "modified" follows the active slot

    compare.select (Slot::a);
    // The edit was made in B, so A comes back as the unmodified preset, with its name and no Save
    // button.
    EXPECT_EQ (editor->getPresetCombo().getText(), presetName);
    EXPECT_FALSE (editor->getSaveButton().isVisible());
}
