#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Editor/EditorTestSupport.h"
#include "Presets/FactoryPresets.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using namespace EditorTestSupport;

namespace
{
struct PresetBarTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();

    // Walks the menu behind the combo, because the combo's own item count and indices leave
    // section headings out.
    juce::StringArray sectionHeadings()
    {
        juce::StringArray headings;
        for (juce::PopupMenu::MenuItemIterator it (*editor->getPresetCombo().getRootMenu()); it.next();)
            if (it.getItem().isSectionHeader)
                headings.add (it.getItem().text);
        return headings;
    }

    juce::String currentName() { return editor->getPresetBarState().currentPresetName; }

    // triggerClick() only posts the click, so the old name is noted first and the loop pumped
    // until it differs. If nothing changes, the wait runs out and the caller's own check fails.
    void click (juce::Button& button)
    {
        const auto before = currentName();
        button.triggerClick();
        pumpUntil ([&] { return currentName() != before; }, 1000);
    }

    void saveThroughTheLibrary (const juce::String& name)
    {
        editor->getPresetBarState().saveUserPreset (name);
        editor->timerCallback();
    }

    juce::Array<juce::File> presetFiles()
    {
        return presetFolder.folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    }
};

// The save dialog is a window of its own, which the framework can only lay out on a screen: these
// tests run under a virtual display (a ctest entry of their own) and are skipped without one.
struct SaveDialogTest : PresetBarTest
{
    void SetUp() override
    {
        if (prepareDisplay())
            return;
        // A run that promises a display must not pass as a row of skipped tests. Failing or
        // skipping here both keep the test body from running.
        if (std::getenv ("KESTROVA_REQUIRE_DISPLAY") != nullptr)
            FAIL() << "no display, though this run was given one";
        GTEST_SKIP() << "needs a display";
    }

    juce::AlertWindow& openSaveDialog()
    {
        // Save is hidden while a loaded preset is unchanged, so it is shown first to let a dialog
        // open from any state.
        editor->getSaveButton().setVisible (true);
        editor->getSaveButton().triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return editor->getSaveDialog() != nullptr; }));
        return *editor->getSaveDialog();
    }

    // Presses a key in the open dialog and lets its completion run.
    void press (juce::AlertWindow& dialog, int keyCode)
    {
        // AlertWindow makes keyPressed() protected, so the call goes through Component, where it
        // is public. The wait is for a different dialog, not for none, because a failed save puts
        // its notice in the same place.
        static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (keyCode));
        pumpUntil ([&] { return editor->getSaveDialog() != &dialog; });
    }

    static juce::Button& cancelButtonOf (juce::AlertWindow& dialog)
    {
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == "Cancel")
                    return *button;
        // GoogleTest reports the exception as a failure, and callers get a reference they need not
        // check.
        throw std::runtime_error ("the dialog has no Cancel button");
    }
};
} // namespace

TEST_F (PresetBarTest, ComboListsTheFactoryPresetsThenTheUserOnes)
{
    auto& combo = editor->getPresetCombo();
    const auto& factory = getFactoryPresets();
    ASSERT_EQ (combo.getNumItems(), 65);
    for (int i = 0; i < 65; ++i)
    {
        // Ids start at 1 because a JUCE combo uses 0 for no selection. The first user preset
        // therefore gets index 65 and id 66.
        EXPECT_EQ (combo.getItemId (i), i + 1);
        EXPECT_EQ (combo.getItemText (i), factory[(size_t)i].name);
    }
    EXPECT_EQ (sectionHeadings(), juce::StringArray ("Factory"));
    EXPECT_EQ (combo.getText(), "Default");

    saveThroughTheLibrary ("My Template");

    ASSERT_EQ (combo.getNumItems(), 66);
    EXPECT_EQ (sectionHeadings(), juce::StringArray ("Factory", "User"));
    EXPECT_EQ (combo.getItemId (65), 66);
    EXPECT_EQ (combo.getItemText (65), "My Template");
    EXPECT_EQ (combo.getSelectedId(), 66);
}

TEST_F (PresetBarTest, ChoosingAnItemLoadsItsPresetAndTheTimerKeepsTheListInStep)
{
    auto& combo = editor->getPresetCombo();
    const int id = combo.getItemId (combo.getNumItems() - 1);
    // The synchronous notification runs the change handler before returning, so the name can be
    // checked without pumping.
    combo.setSelectedId (id, juce::sendNotificationSync);
    EXPECT_EQ (currentName(), "Yard Dance");
    editor->timerCallback();
    EXPECT_FALSE (editor->getSaveButton().isVisible());

    // While the shown name is the current one, ticks leave the list alone.
    combo.addItem ("marker", 999);
    // The marker brings the count to 66 and survives an idle tick. A rebuild drops it, which is
    // how the 65 further down proves the list was made anew.
    editor->timerCallback();
    EXPECT_EQ (combo.getNumItems(), 66);

    // A load from elsewhere renames the preset; the next tick rebuilds the list and shows it.
    editor->getPresetBarState().loadPresetByName ("Amp Shop Reverb");
    editor->timerCallback();
    EXPECT_EQ (combo.getText(), "Amp Shop Reverb");
    EXPECT_EQ (combo.getNumItems(), 65);
}

TEST_F (PresetBarTest, ArrowsStepThroughTheListAndWrapAround)
{
    // This is the last entry, so stepping forward has to wrap to the first. Two steps back then
    // cross the same edge and end at index 63.
    editor->getPresetBarState().loadPresetByName ("Yard Dance");
    editor->refreshPresetCombo();

    click (editor->getNextPresetButton());
    EXPECT_EQ (currentName(), "Amp Shop Reverb");
    EXPECT_EQ (editor->getPresetCombo().getText(), "Amp Shop Reverb");
    EXPECT_FALSE (editor->getPresetBarState().isModified());

    // The timeline shows the new taps at once.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (editor->getTapEditor().getTapView (i).enabled,
                   processor.getTapValue (TapValueIds::make (i + 1, TapValueIds::Field::enabled)) > 0.5f);

    click (editor->getPrevPresetButton());
    EXPECT_EQ (currentName(), "Yard Dance");

    click (editor->getPrevPresetButton());
    EXPECT_EQ (currentName(), getFactoryPresets()[63].name);
}

TEST_F (PresetBarTest, WithoutACurrentPresetNextLoadsTheFirstAndPreviousTheLast)
{
    struct Case
    {
        int delta;
        const char* expected;
    } const cases[] = { { +1, "Amp Shop Reverb" }, { -1, "Yard Dance" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delta);
        // Closing the editor before the change makes the new one derive its preset from the
        // parameters alone. The second pass needs this again because the first step loaded a
        // preset.
        editor.reset();
        setParameter (ParamIDs::feedback, 1.234f); // matches no preset
        editor = openEditor();
        ASSERT_TRUE (currentName().isEmpty());
        EXPECT_TRUE (editor->getPresetCombo().getText().isEmpty());
        EXPECT_TRUE (editor->getSaveButton().isVisible());

        editor->stepPreset (c.delta);
        EXPECT_EQ (currentName(), c.expected);
    }
}

TEST_F (SaveDialogTest, SavingWritesATemplateAndNumbersARepeatedName)
{
    // The passes use 0.8 and then 0.9, so the settings differ from the template just saved and
    // Save shows again. The dialog proposes the same name both times; the number is added on
    // saving.
    float feedback = 0.7f;
    for (const auto* expected : { "My Template", "My Template (2)" })
    {
        SCOPED_TRACE (expected);
        setParameter (ParamIDs::feedback, feedback += 0.1f);
        editor->timerCallback();
        ASSERT_TRUE (editor->getSaveButton().isVisible());

        auto& dialog = openSaveDialog();
        EXPECT_EQ (dialog.getName(), "Save Template");
        EXPECT_EQ (dialog.getTextEditorContents ("name"), "My Template");
        press (dialog, juce::KeyPress::returnKey);

        EXPECT_EQ (editor->getSaveDialog(), nullptr);
        EXPECT_EQ (currentName(), expected);
        EXPECT_EQ (editor->getPresetCombo().getText(), expected);
        EXPECT_FALSE (editor->getSaveButton().isVisible());
        EXPECT_TRUE (presetFolder.folder.getChildFile (juce::String (expected) + ".xml").existsAsFile());
    }

    // A name with spaces around it is saved trimmed.
    auto& dialog = openSaveDialog();
    dialog.getTextEditor ("name")->setText ("  Dub Room  ");
    press (dialog, juce::KeyPress::returnKey);
    EXPECT_EQ (currentName(), "Dub Room");
}

TEST_F (SaveDialogTest, TheNameFieldHasTheKeyboardWithTheProposedNameSelected)
{
    if (runningUnderWine())
        GTEST_SKIP() << "under Wine the first message after the Return key puts the proposed name back into the "
                        "field, so the dialog saves it and not the typed one (a bare juce::AlertWindow does the same)";

    auto& dialog = openSaveDialog();
    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return field->hasKeyboardFocus (false); }));
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, 11));

    // Typing replaces the proposed name: keys go where the window system delivers them.
    auto* peer = dialog.getPeer();
    ASSERT_NE (peer, nullptr);
    for (const auto c : { 'D', 'u', 'b' })
        peer->handleKeyPress (juce::KeyPress (c, {}, static_cast<juce::juce_wchar> (c)));
    EXPECT_EQ (field->getText(), "Dub");

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return editor->getSaveDialog() == nullptr; });
    EXPECT_EQ (currentName(), "Dub");
}

TEST_F (SaveDialogTest, CancelEscapeAndBlankNamesSaveNothing)
{
    // A key of 0 means no key press: that row clicks Cancel instead. The rows share one editor, so
    // each must leave list, folder and name as it found them.
    struct Case
    {
        const char* what;
        const char* text;
        int key;
    } const cases[] = {
        { "Escape", "My Template", juce::KeyPress::escapeKey },
        { "Cancel", "My Template", 0 },
        { "blank name", "   ", juce::KeyPress::returnKey },
        { "empty name", "", juce::KeyPress::returnKey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& dialog = openSaveDialog();
        dialog.getTextEditor ("name")->setText (c.text);
        if (c.key != 0)
        {
            press (dialog, c.key);
        }
        else
        {
            cancelButtonOf (dialog).triggerClick();
            pumpUntil ([&] { return editor->getSaveDialog() == nullptr; });
        }

        EXPECT_EQ (editor->getSaveDialog(), nullptr);
        EXPECT_TRUE (editor->getPresetBarState().userPresets.empty());
        EXPECT_TRUE (presetFiles().isEmpty());
        EXPECT_EQ (editor->getPresetCombo().getNumItems(), 65);
        EXPECT_EQ (currentName(), "Default");
    }
}

TEST_F (SaveDialogTest, ReopeningTheDialogReplacesTheFirstWhichThenCannotCloseTheSecond)
{
    auto* first = &openSaveDialog();
    // Called directly, so the second dialog is there without pumping. From here on the first
    // pointer serves only as an address to compare.
    editor->showSaveDialog();
    auto* second = editor->getSaveDialog();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);

    // The replaced dialog's late completion arrives now; the new one must stay open.
    pumpMessages (50);
    ASSERT_EQ (editor->getSaveDialog(), second);
    EXPECT_TRUE (second->isCurrentlyModal());

    second->getTextEditor ("name")->setText ("Only Once");
    press (*second, juce::KeyPress::returnKey);
    // Two files here would mean that both dialogs' completions had saved.
    EXPECT_EQ (presetFiles().size(), 1);
    EXPECT_EQ (currentName(), "Only Once");
}

TEST_F (SaveDialogTest, ClosingTheWindowWithTheDialogOpenSavesNothing)
{
    // Closed while the dialog waits, and closed right after Save was pressed (its completion is
    // still queued): neither may save or reach the closed window's controls.
    for (const bool pressSave : { false, true })
    {
        SCOPED_TRACE (pressSave ? "Save pressed" : "dialog waiting");
        // The first pass ends with the editor destroyed, so the second has to open its own.
        if (editor == nullptr)
            editor = openEditor();
        auto& dialog = openSaveDialog();
        dialog.getTextEditor ("name")->setText ("Lost");
        // press() would pump the loop and let the save finish before the window closes; calling
        // keyPressed() alone leaves the completion queued.
        if (pressSave)
            static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Closing the editor must also end the dialog's modal state, so the dialog reference is
        // not used after this. The pump then gives a queued completion its chance to run.
        editor.reset();
        pumpMessages (100);

        EXPECT_TRUE (presetFiles().isEmpty());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F (SaveDialogTest, ATemplateThatCannotBeWrittenIsReportedNotPassedOffAsSaved)
{
    // The template folder's path is taken by a plain file, so no folder can be made there.
    editor.reset();
    const auto blocker = presetFolder.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // Built by hand instead of through openEditor(), so that the plain file can be passed as the
    // template folder.
    editor = std::make_unique<KestrovaAudioProcessorEditor> (processor, processor.getEditorContext(), blocker,
                                                             server.versionUrl());

    auto& dialog = openSaveDialog();
    dialog.getTextEditor ("name")->setText ("Unsaved");
    press (dialog, juce::KeyPress::returnKey);

    // press() returned because this notice took the name dialog's place, so it can be read without
    // further waiting.
    auto* notice = editor->getSaveDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Template Not Saved");
    const auto message = notice->getDescription(); // the title and the message
    EXPECT_TRUE (message.contains ("Unsaved.xml")) << message;
    EXPECT_TRUE (message.contains ("no folder for templates")) << message;

    // Still listed and selected for this window, as the user was told.
    EXPECT_EQ (currentName(), "Unsaved");
    // The 65 factory presets plus the unsaved template, which is held in memory only.
    EXPECT_EQ (editor->getPresetCombo().getNumItems(), 66);

    press (*notice, juce::KeyPress::returnKey);
    EXPECT_EQ (editor->getSaveDialog(), nullptr);
}
