// MIDI learn as a user does it: through the controls' right-click menus (the items' actions run as
// a click on them would), with MIDI arriving through the processor's blocks as a host sends it.

#include "Controls/ControlTestSupport.h"
#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace EditorTestSupport;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// The menu as lines: "# title" for a title, "* item" when ticked, "(item)" when greyed out.
std::vector<juce::String> linesOf (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        if (item.isSectionHeader)
            lines.push_back ("# " + item.text);
        else if (!item.isEnabled)
            lines.push_back ("(" + item.text + ")");
        else
            lines.push_back ((item.isTicked ? "* " : "") + item.text);
    }
    return lines;
}

void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            ASSERT_TRUE (it.getItem().action != nullptr) << text;
            it.getItem().action();
            return;
        }
    FAIL() << "no item " << text << " in the menu";
}

struct EditorMidiLearnTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor;
    juce::AudioBuffer<float> audio;
    MidiLearn& learn = processor.getMidiLearn();

    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        audio.setSize (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 256);
        editor = openEditor();
    }

    void TearDown() override { editor.reset(); }

    // One block carrying message, then the message thread's delivery of what it moved or learned.
    void play (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 10);
        audio.clear();
        processor.processBlock (audio, midi);
        learn.deliverMovesNow();
    }

    void menuChoice (const char* id, const juce::String& item) { choose (editor->createControlMenu (id), item); }
    std::vector<juce::String> menuOf (const char* id) { return linesOf (editor->createControlMenu (id)); }

    float normalised (const char* id) { return processor.getValueTreeState().getParameter (id)->getValue(); }

    // Waits for the editor to hear of the learn state, which MidiLearn announces asynchronously.
    bool outlineOn (juce::Component* control)
    {
        auto& outline = editor->getLearnOutline();
        return pumpUntil ([&]
                          { return outline.isVisible() == (control != nullptr) && outline.getTarget() == control; });
    }
};
} // namespace

TEST_F (EditorMidiLearnTest, AKnobLearnsAControllerFromItsMenuFollowsItAndForgetsIt)
{
    using ParamIDs::feedback;
    auto& knob = editor->findKnob (feedback)->slider;
    EXPECT_EQ (menuOf (feedback), std::vector<juce::String> ({ "MIDI Learn" }));

    const auto before = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    menuChoice (feedback, "MIDI Learn");
    EXPECT_EQ (learn.getLearningParameter(), feedback);
    ASSERT_TRUE (outlineOn (&knob));
    EXPECT_EQ (menuOf (feedback), std::vector<juce::String> ({ "* MIDI Learn" }));

    // The outline is drawn round the dial in the accent colour.
    const auto ringArea = editor->getLearnOutline().getBounds();
    EXPECT_TRUE (ringArea.contains (knob.getBounds().getCentre().withY (knob.getY() + 26)));
    const auto waiting = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_GT (ControlTestSupport::countPixelsNear (waiting, Palette::accent, ringArea, 10) -
                   ControlTestSupport::countPixelsNear (before, Palette::accent, ringArea, 10),
               100);

    const float start = normalised (feedback);
    play (juce::MidiMessage::controllerEvent (1, 21, 64));
    ASSERT_TRUE (outlineOn (nullptr));
    EXPECT_EQ (learn.getLearningParameter(), "");
    EXPECT_EQ (menuOf (feedback),
               std::vector<juce::String> ({ "# " + utf8 ("CC 21 \xc2\xb7 Ch 1"), "MIDI Learn", "Forget MIDI" }));
    EXPECT_EQ (normalised (feedback), start) << "the controller that was learned moves nothing yet";

    // The controller now sweeps the knob over its whole range, on any block.
    play (juce::MidiMessage::controllerEvent (1, 21, 127));
    EXPECT_EQ (normalised (feedback), 1.0f);
    EXPECT_EQ (knob.getValue(), knob.getMaximum());
    play (juce::MidiMessage::controllerEvent (1, 21, 0));
    EXPECT_EQ (normalised (feedback), 0.0f);

    menuChoice (feedback, "Forget MIDI");
    EXPECT_FALSE (learn.bindingFor (feedback).has_value());
    EXPECT_EQ (menuOf (feedback), std::vector<juce::String> ({ "MIDI Learn" }));
    play (juce::MidiMessage::controllerEvent (1, 21, 100));
    EXPECT_EQ (normalised (feedback), 0.0f);
}

TEST_F (EditorMidiLearnTest, EscapeOrASecondMidiLearnStopsTheWaitAndTheNextControllerBindsNothing)
{
    struct Case
    {
        const char* how;
        std::function<void (EditorMidiLearnTest&)> cancel;
    } const cases[] = {
        { "Escape", [] (EditorMidiLearnTest& t)
          { EXPECT_TRUE (t.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "MIDI Learn again", [] (EditorMidiLearnTest& t) { t.menuChoice (ParamIDs::dryWet, "MIDI Learn"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        menuChoice (ParamIDs::dryWet, "MIDI Learn");
        ASSERT_TRUE (outlineOn (&editor->findKnob (ParamIDs::dryWet)->slider));

        c.cancel (*this);
        EXPECT_EQ (learn.getLearningParameter(), "");
        EXPECT_TRUE (outlineOn (nullptr));

        const float before = normalised (ParamIDs::dryWet);
        play (juce::MidiMessage::controllerEvent (3, 7, 5));
        EXPECT_FALSE (learn.bindingFor (ParamIDs::dryWet).has_value());
        EXPECT_EQ (normalised (ParamIDs::dryWet), before);
    }

    // With nothing waiting, Escape is left to the host.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorMidiLearnTest, ASwitchLearnsANoteAndItsMenuChoosesMomentaryOrToggle)
{
    const auto noteText = "# " + utf8 ("Note C3 \xc2\xb7 Ch 10");
    struct Case
    {
        const char* id;
        bool momentaryFirst; // THROW, FREEZE and REVERSE start momentary, the rest toggle
    } const cases[] = {
        { ParamIDs::freeze, true },
        { ParamIDs::throwOn, true },
        { ParamIDs::pingPong, false },
        { ParamIDs::characterOn, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        menuChoice (c.id, "MIDI Learn");
        ASSERT_TRUE (outlineOn (editor->findLearnableControl (c.id)));
        play (juce::MidiMessage::noteOn (10, 60, (juce::uint8)100));
        play (juce::MidiMessage::noteOff (10, 60));
        ASSERT_TRUE (outlineOn (nullptr));

        const auto modes = [] (bool momentary) {
            return std::vector<juce::String> (
                { momentary ? "* Momentary" : "Momentary", momentary ? "Toggle" : "* Toggle" });
        };
        auto expected = std::vector<juce::String> ({ noteText, "MIDI Learn", "Forget MIDI" });
        auto withModes = [&] (bool momentary)
        {
            auto lines = expected;
            for (const auto& line : modes (momentary))
                lines.push_back (line);
            return lines;
        };
        EXPECT_EQ (menuOf (c.id), withModes (c.momentaryFirst));

        menuChoice (c.id, c.momentaryFirst ? "Toggle" : "Momentary");
        EXPECT_EQ (menuOf (c.id), withModes (!c.momentaryFirst));
        EXPECT_EQ (learn.bindingFor (c.id)->momentary, !c.momentaryFirst);

        // Played as a toggle, the note flips the switch at each note-on; as momentary it holds it.
        const float off = normalised (c.id);
        play (juce::MidiMessage::noteOn (10, 60, (juce::uint8)100));
        EXPECT_NE (normalised (c.id), off);
        play (juce::MidiMessage::noteOff (10, 60));
        EXPECT_EQ (normalised (c.id) != off, c.momentaryFirst) << "toggle stays flipped, momentary lets go";
        menuChoice (c.id, "Forget MIDI");
        processor.getValueTreeState().getParameter (c.id)->setValueNotifyingHost (off);
    }

    // A knob takes no note: it goes on waiting for a controller, and its menu has no modes.
    menuChoice (ParamIDs::drive, "MIDI Learn");
    play (juce::MidiMessage::noteOn (10, 60, (juce::uint8)100));
    EXPECT_EQ (learn.getLearningParameter(), ParamIDs::drive);
    play (juce::MidiMessage::controllerEvent (10, 60, 1));
    EXPECT_EQ (menuOf (ParamIDs::drive),
               std::vector<juce::String> ({ "# " + utf8 ("CC 60 \xc2\xb7 Ch 10"), "MIDI Learn", "Forget MIDI" }));
}

TEST_F (EditorMidiLearnTest, EveryControlOfAParameterOffersMidiLearnAndItsOutlineFollowsIt)
{
    for (const auto* id : ParamIDs::all)
    {
        SCOPED_TRACE (id);
        auto* control = editor->findLearnableControl (id);
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (menuOf (id), std::vector<juce::String> ({ "MIDI Learn" }));

        menuChoice (id, "MIDI Learn");
        learn.dispatchPendingMessages();
        EXPECT_EQ (editor->getLearnOutline().getTarget(), control);
        // Controls of the engine not selected are hidden, and so is their outline.
        EXPECT_EQ (editor->getLearnOutline().isVisible(), control->isVisible());
        EXPECT_TRUE (control->isVisible() || juce::String (id).startsWith ("spring"));
    }

    // Closing the window stops the wait: nothing would show it.
    editor.reset();
    EXPECT_EQ (learn.getLearningParameter(), "");
}

TEST_F (EditorMidiLearnTest, TheBackgroundMenuForgetsTheWholeMapAndRemembersItForNewInstances)
{
    const auto midiItems = [this]
    {
        auto lines = linesOf (editor->createContextMenu());
        EXPECT_EQ (lines.front(), "Zoom") << "the zoom submenu stays first";
        return std::vector<juce::String> (lines.begin() + 1, lines.end());
    };
    EXPECT_EQ (midiItems(), std::vector<juce::String> ({ "(Forget All MIDI)", "Remember MIDI Map as Default" }));

    ASSERT_TRUE (learn.bind ({ ParamIDs::feedback, { MidiTrigger::Kind::controller, 21, 1 }, false }));
    ASSERT_TRUE (learn.bind ({ ParamIDs::freeze, { MidiTrigger::Kind::note, 60, 10 }, true }));
    EXPECT_EQ (midiItems(), std::vector<juce::String> ({ "Forget All MIDI", "Remember MIDI Map as Default" }));

    // Remembered beside the other settings (here a temporary folder), and where new instances start.
    ASSERT_FALSE (midiDefaultsFile().exists());
    choose (editor->createContextMenu(), "Remember MIDI Map as Default");
    ASSERT_TRUE (midiDefaultsFile().existsAsFile());
    {
        KestrovaAudioProcessor next (midiDefaultsFile());
        ASSERT_TRUE (next.getMidiLearn().bindingFor (ParamIDs::feedback).has_value());
        EXPECT_EQ (next.getMidiLearn().bindingFor (ParamIDs::feedback)->trigger.number, 21);
        ASSERT_TRUE (next.getMidiLearn().bindingFor (ParamIDs::freeze).has_value());
        EXPECT_TRUE (next.getMidiLearn().bindingFor (ParamIDs::freeze)->momentary);
    }

    choose (editor->createContextMenu(), "Forget All MIDI");
    for (const auto* id : ParamIDs::all)
        EXPECT_FALSE (learn.bindingFor (id).has_value()) << id;
    EXPECT_EQ (midiItems(), std::vector<juce::String> ({ "(Forget All MIDI)", "Remember MIDI Map as Default" }));
    play (juce::MidiMessage::controllerEvent (1, 21, 127));
    EXPECT_NE (normalised (ParamIDs::feedback), 1.0f);

    // Forgetting is this instance's: what was remembered stays for the next one.
    KestrovaAudioProcessor next (midiDefaultsFile());
    EXPECT_TRUE (next.getMidiLearn().bindingFor (ParamIDs::feedback).has_value());
}
