#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/PresetBarState.h"
#include "Presets/PresetTestSupport.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Sorted and joined with "|", for comparisons that print readably.
juce::String namesOf (const std::vector<Preset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name);
    // Sorted with case taken into account, so the expected strings do not depend on the order in
    // which the presets were listed.
    names.sort (false);
    return names.joinIntoString ("|");
}

// Includes subfolders by name but does not look inside them, so a stray folder or a leftover
// temporary file shows up in the comparison. An empty folder gives an empty string.
juce::String fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names.joinIntoString ("|");
}
} // namespace

TEST (UserPresetFiles, ListsOnlyReadablePresetFilesDirectlyInTheFolder)
{
    TempFolder temp;
    const auto& dir = temp.folder;
    // NAME is replaced for each file that uses this text, so such a file differs from the good one
    // only in the point under test.
    const juce::String valid = "<KestrovaPreset name=\"NAME\"><PARAM id=\"feedback\" value=\"0.25\"/></KestrovaPreset>";

    dir.getChildFile ("good.xml").replaceWithText (valid.replace ("NAME", "Good"));
    // Both the root and the value tags are accepted in lower case.
    dir.getChildFile ("lower case root.xml")
        .replaceWithText ("<kestrovapreset name=\"Lower\"><param id=\"feedback\" value=\"0.3\"/></kestrovapreset>");
    dir.getChildFile ("broken.xml").replaceWithText ("<KestrovaPreset name=\"Broken\"><PARAM id=");
    dir.getChildFile ("no name.xml")
        .replaceWithText ("<KestrovaPreset><PARAM id=\"feedback\" value=\"1\"/></KestrovaPreset>");
    dir.getChildFile ("empty name.xml").replaceWithText (valid.replace ("NAME", ""));
    dir.getChildFile ("other root.xml").replaceWithText ("<PARAMETERS name=\"Other\"/>");
    dir.getChildFile ("empty.xml").create();
    const unsigned char garbage[] = { 0x00, 0xff, 0x3c, 0x00, 0x81, 0x3e, 0x7f, 0x00 };
    dir.getChildFile ("garbage.xml").replaceWithData (garbage, sizeof (garbage));
    // The content is a valid preset, so only the file extension can keep it out of the list.
    dir.getChildFile ("notes.txt").replaceWithText (valid.replace ("NAME", "Not Xml"));
    // create() also makes the missing folder "sub". The preset in it is valid, and only its depth
    // keeps it out.
    dir.getChildFile ("sub").getChildFile ("inner.xml").create();
    dir.getChildFile ("sub").getChildFile ("inner.xml").replaceWithText (valid.replace ("NAME", "Nested"));

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), dir);
    state.refreshUserPresets();

    EXPECT_EQ (namesOf (state.userPresets), "Good|Lower");

    // Asserted rather than expected, because the next lines use the pointer and the first element.
    ASSERT_NE (state.findUserPreset ("Lower"), nullptr);
    ASSERT_EQ (state.findUserPreset ("Lower")->values.size(), 1u);
    EXPECT_EQ (state.findUserPreset ("Lower")->values[0].value, 0.3f);

    TempFolder emptyTemp;
    PresetBarState empty (processor.getLiveSettings(), processor.getHostPrograms(), emptyTemp.folder);
    // An entry with no file behind it shows that a refresh replaces the list instead of adding to
    // it, even when the folder holds no presets.
    empty.userPresets.push_back ({ "Stale", {} });
    empty.refreshUserPresets();
    EXPECT_TRUE (empty.userPresets.empty());
}

// Of the 11 children, 5 become values: a missing ID reads as an empty one, and a missing or
// non-numeric value as 0. The Comment element is skipped for its tag, and reading goes on to
// reverbSize after it.
TEST (UserPresetFiles, ValuesAreReadLeniently)
{
    TempFolder temp;
    temp.folder.getChildFile ("values.xml")
        .replaceWithText ("<KestrovaPreset name=\"Values\">"
                          "<PARAM id=\"toneHz\" value=\"1000.5\"/>"
                          "<PARAM value=\"0.5\"/>"
                          "<PARAM id=\"drive\"/>"
                          "<PARAM id=\"dryWet\" value=\"plenty\"/>"
                          "<PARAM id=\"feedback\" value=\"nan\"/>"
                          "<PARAM id=\"tap1TimeMs\" value=\"inf\"/>"
                          "<PARAM id=\"tap1Level\" value=\"-inf\"/>"
                          "<PARAM id=\"tap1Pan\" value=\"1e999\"/>"
                          "<PARAM id=\"delayTimeMs\" value=\"1e300\"/>"
                          "<Comment id=\"reverbMix\" value=\"0.9\"/>"
                          "<PARAM id=\"reverbSize\" value=\"0.75\"/>"
                          "</KestrovaPreset>");

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), temp.folder);
    state.refreshUserPresets();
    ASSERT_EQ (state.userPresets.size(), 1u);

    struct Expected
    {
        const char* id;
        float value;
    };
    // Not-a-number and infinite values, including a double too large for a float, are left out.
    const Expected expected[] = {
        { "toneHz", 1000.5f }, { "", 0.5f }, { "drive", 0.0f }, { "dryWet", 0.0f }, { "reverbSize", 0.75f }
    };
    const auto& values = state.userPresets[0].values;
    // The order in the file is kept, so the entries are compared by index. The sizes must agree
    // first, or the loop would run past the expected table.
    ASSERT_EQ (values.size(), std::size (expected));
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ (values[i].id, expected[i].id);
        EXPECT_EQ (values[i].value, expected[i].value) << expected[i].id;
    }

    // The list still holds the entry with an empty ID, so this also shows that loading copes with
    // it.
    state.loadPresetByName ("Values");
    for (const auto& v : state.captureCurrentValues())
        EXPECT_TRUE (std::isfinite (v.value)) << v.id;
}

// A template saved before Duck Key existed holds none: it loads with the ducker on the input, as
// it sounded then, whatever the settings held before; a newer one gets what it holds.
TEST (UserPresetFiles, ATemplateWithoutDuckKeyLoadsWithTheInput)
{
    struct Case
    {
        const char* name;
        const char* duckKeyEntry;
        float duckKey;
    };
    const Case cases[] = {
        { "Older", "", 0.0f },
        { "Keyed", "<PARAM id=\"duckKey\" value=\"1.0\"/>", 1.0f },
        { "Unkeyed", "<PARAM id=\"duckKey\" value=\"0.0\"/>", 0.0f },
    };
    TempFolder temp;
    for (const auto& c : cases)
        temp.folder.getChildFile (juce::String (c.name) + ".xml")
            .replaceWithText (juce::String ("<KestrovaPreset name=\"") + c.name +
                              "\"><PARAM id=\"duckAmount\" "
                              "value=\"0.5\"/>" +
                              c.duckKeyEntry + "</KestrovaPreset>");

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), temp.folder);
    state.refreshUserPresets();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setParameter (processor, ParamIDs::duckKey, 1.0f - c.duckKey);
        state.loadPresetByName (c.name);
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::duckKey)->load(), c.duckKey);
        EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::duckAmount)->load(), 0.5f);
    }
}

TEST (UserPresetFiles, SavedFileHoldsTheCurrentSettingsAndReadsBackExactly)
{
    TempFolder temp;
    const auto folder = temp.folder.getChildFile ("Kestrova").getChildFile ("Presets"); // not there yet

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), folder);
    state.refreshUserPresets();
    state.loadPresetByName ("Pump Room");
    processor.setTapValue ("tap5Level", 0.7f);

    const auto result = state.saveUserPreset ("My Template");
    EXPECT_EQ (result.name, "My Template");
    EXPECT_TRUE (result.fileWritten);
    EXPECT_EQ (state.currentPresetName, "My Template");
    EXPECT_EQ (namesOf (state.userPresets), "My Template");
    EXPECT_FALSE (state.isModified());

    // Nothing but the preset itself is left in the folder.
    EXPECT_EQ (fileNamesIn (folder), "My Template.xml");
    const auto file = folder.getChildFile ("My Template.xml");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"tap5Level\" value=\"0.699999988079071\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"tap1TimeMs\" value=\"200.0\"/>"));

    const auto document = juce::XmlDocument::parse (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "KestrovaPreset");
    EXPECT_EQ (document->getStringAttribute ("name"), "My Template");
    const auto captured = state.captureCurrentValues();
    ASSERT_EQ (document->getNumChildElements(), 62);
    for (int i = 0; i < 62; ++i)
    {
        const auto* param = document->getChildElement (i);
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getStringAttribute ("id"), captured[(size_t)i].id);
    }

    // A later window reads the template back, bit for bit, and restores the settings with it.
    KestrovaAudioProcessor other;
    PresetBarState reopened (other.getLiveSettings(), other.getHostPrograms(), folder);
    reopened.refreshUserPresets();
    ASSERT_EQ (reopened.userPresets.size(), 1u);
    const auto& values = reopened.userPresets[0].values;
    ASSERT_EQ (values.size(), captured.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ (values[i].id, captured[i].id);
        EXPECT_EQ (std::memcmp (&values[i].value, &captured[i].value, sizeof (float)), 0) << captured[i].id;
    }

    reopened.loadPresetByName ("My Template");
    reopened.matchCurrentState();
    EXPECT_EQ (reopened.currentPresetName, "My Template");
    EXPECT_EQ (other.getTapValue ("tap5Level"), 0.7f);
}

TEST (UserPresetFiles, SavedNamesAreUniqueAndFileNamesLegal)
{
    struct Case
    {
        const char* requested;
        const char* savedAs;
        const char* fileName;
    };
    // The cases run in order on one list, so the second "Default" finds "Default (2)" taken and
    // becomes "(3)". The preset name keeps every character, while the file name loses the colon
    // and the slashes: "../Up/And Away" gives "..UpAnd Away.xml".
    const Case cases[] = {
        { "My Template", "My Template (3)", "My Template (3).xml" }, // "My Template" and "(2)" exist
        { "Default", "Default (2)", "Default (2).xml" },             // a factory preset's name
        { "Default", "Default (3)", "Default (3).xml" },
        { "Take: 1", "Take: 1", "Take 1.xml" },
        { "../Up/And Away", "../Up/And Away", "..UpAnd Away.xml" }, // never leaves the folder
    };

    TempFolder temp;
    // One level below the temporary folder, so a file that escaped through "../" would land where
    // the last check of this test sees it.
    const auto folder = temp.folder.getChildFile ("Presets");
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), folder);
    ASSERT_TRUE (state.saveUserPreset ("My Template").fileWritten);
    ASSERT_TRUE (state.saveUserPreset ("My Template").fileWritten);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        const auto result = state.saveUserPreset (c.requested);
        EXPECT_EQ (result.name, c.savedAs);
        EXPECT_TRUE (result.fileWritten);
        EXPECT_TRUE (folder.getChildFile (c.fileName).existsAsFile());
        // A save appends to the list, so the newest preset is the last one.
        EXPECT_EQ (state.userPresets.back().name, c.savedAs);
    }
    EXPECT_EQ (fileNamesIn (temp.folder), "Presets");
}

// Two names can share a file name ("Take: 1" and "Take 1"), and another window may have saved a
// template since this list was read: a save must never replace such a file.
TEST (UserPresetFiles, SavingNeverReplacesAnExistingFile)
{
    TempFolder temp;
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), temp.folder);
    state.saveUserPreset ("Take: 1");

    PresetBarState otherWindow (processor.getLiveSettings(), processor.getHostPrograms(),
                                temp.folder); // its list was read before that save
    // The name is free in this object's list, but "Take 1.xml" already holds "Take: 1", so the
    // file becomes "Take 1 (2).xml" while the preset keeps its name.
    const auto result = otherWindow.saveUserPreset ("Take 1");
    EXPECT_TRUE (result.fileWritten);
    // The new name would give "Take 1 (2).xml", which the other window's save has just taken, so a
    // second suffix is added: "Take 1 (2) (2).xml".
    state.saveUserPreset ("Take: 1"); // listed here, so saved as "Take: 1 (2)"

    PresetBarState reopened (processor.getLiveSettings(), processor.getHostPrograms(), temp.folder);
    reopened.refreshUserPresets();
    EXPECT_EQ (namesOf (reopened.userPresets), "Take 1|Take: 1|Take: 1 (2)");
    EXPECT_EQ (fileNamesIn (temp.folder), "Take 1 (2) (2).xml|Take 1 (2).xml|Take 1.xml");
}

// Without a usable folder nothing is listed and nothing is written anywhere, but the saved preset
// stays at hand until the window closes and the caller learns that it is not on disk.
TEST (UserPresetFiles, WithoutAUsableFolderSavingReportsFailure)
{
    TempFolder temp;
    const auto blocker = temp.folder.getChildFile ("Presets");
    blocker.replaceWithText ("a file where the folder should be");

    // The three cases are a plain file in the folder's place, a path below that file, and no path
    // at all. The first two cannot be created as folders.
    for (const auto& folder : { blocker, blocker.getChildFile ("Deeper"), juce::File() })
    {
        SCOPED_TRACE (folder.getFullPathName());
        KestrovaAudioProcessor processor;
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), folder);
        EXPECT_EQ (state.getUserPresetFolder(), juce::File());
        state.refreshUserPresets();
        EXPECT_TRUE (state.userPresets.empty());

        const auto result = state.saveUserPreset ("Unsaved");
        EXPECT_EQ (result.name, "Unsaved");
        EXPECT_FALSE (result.fileWritten);
        EXPECT_EQ (state.currentPresetName, "Unsaved");
        ASSERT_NE (state.findUserPreset ("Unsaved"), nullptr);

        // Moved away from the 150 ms that was saved, so the load has to bring it back from the
        // preset held in memory.
        processor.setTapValue ("tap1TimeMs", 999.0f);
        state.loadPresetByName ("Unsaved");
        EXPECT_EQ (processor.getTapValue ("tap1TimeMs"), 150.0f);
    }
    EXPECT_EQ (fileNamesIn (temp.folder), "Presets");
    // A file name appended to an empty path would end up at the file system root.
    EXPECT_FALSE (juce::File ("/Unsaved.xml").exists());
}

TEST (UserPresetFiles, ReadOnlyFolderMakesSavingReportFailure)
{
    TempFolder temp;
    ASSERT_TRUE (temp.folder.setReadOnly (true));
    // Some users, such as root, are not bound by the read-only flag, and for them the save would
    // succeed. If the probe fails it leaves no file, so the folder is still empty for the last
    // check.
    if (temp.folder.getChildFile ("probe").create().wasOk())
        GTEST_SKIP() << "this user can write into read-only folders";

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), temp.folder);
    const auto result = state.saveUserPreset ("My Template");
    EXPECT_FALSE (result.fileWritten);
    EXPECT_EQ (state.currentPresetName, "My Template");
    EXPECT_TRUE (fileNamesIn (temp.folder).isEmpty());
}

TEST (UserPresetFiles, StandardFolderIsInTheUsersApplicationData)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the folder follows HOME on Linux only; on Windows it is the roaming application data "
                    "the shell reports (WindowsUserPresets in kestrova_windows_tests holds that)";
#else
    TempFolder temp;
    const char* home = std::getenv ("HOME");
    const juce::String savedHome = home != nullptr ? home : "";

    setenv ("HOME", temp.folder.getFullPathName().toRawUTF8(), 1);
    const auto folder = PresetBarState::getDefaultUserPresetFolder();
    setenv ("HOME", "", 1);
    const auto withoutHome = PresetBarState::getDefaultUserPresetFolder();
    if (home != nullptr)
        setenv ("HOME", savedHome.toRawUTF8(), 1);
    else
        unsetenv ("HOME");

    EXPECT_EQ (folder, temp.folder.getChildFile (".config/Kestrova/Presets"));
    EXPECT_EQ (withoutHome, juce::File()) << "never the file system root's .config";

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), folder);
    EXPECT_FALSE (folder.exists()) << "made only when first asked for";
    EXPECT_EQ (state.getUserPresetFolder(), folder);
    EXPECT_TRUE (folder.isDirectory());
#endif
}
