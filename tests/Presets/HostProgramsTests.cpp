#include "Editor/EditorTestSupport.h"
#include "Presets/FactoryPresets.h"
#include "Presets/HostPrograms.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
int indexOf (const juce::String& name)
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int)i;
    return -1;
}

class HostProgramsTest : public ::testing::Test, protected EditorTestSupport::EditorFixture
{
};
} // namespace

TEST_F (HostProgramsTest, AreTheFactoryPresetsAndFollowTheLastOneLoaded)
{
    ASSERT_EQ (processor.getNumPrograms(), 65);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ (processor.getProgramName (i), getFactoryPresets()[(size_t)i].name);
    EXPECT_EQ (processor.getProgramName (65), "");
    EXPECT_EQ (processor.getCurrentProgram(), indexOf ("Default"));

    // The editor's combo and the host load through the same path and both count as the last load.
    auto editor = openEditor();
    editor->getPresetBarState().loadPresetByName ("Tape Slap");
    EXPECT_EQ (processor.getCurrentProgram(), indexOf ("Tape Slap"));

    const auto k = indexOf ("Sound Clash");
    processor.setCurrentProgram (k);
    EXPECT_EQ (processor.getCurrentProgram(), k);

    // What the combo would have loaded.
    const auto byHost = captureSettings();
    editor->getPresetBarState().loadPresetByName ("Default");
    editor->getPresetBarState().loadPresetByName ("Sound Clash");
    EXPECT_EQ (captureSettings(), byHost);

    // The open editor shows the host's choice as if picked in the combo: its name, no Save.
    processor.setCurrentProgram (indexOf ("Surf Tank"));
    editor->timerCallback();
    EXPECT_EQ (editor->getPresetBarState().currentPresetName, "Surf Tank");
    EXPECT_FALSE (editor->getPresetBarState().isModified());

    // A user preset is no factory program: the host keeps the last factory one.
    editor->getPresetBarState().saveUserPreset ("Mine");
    editor->getPresetBarState().loadPresetByName ("Mine");
    EXPECT_EQ (processor.getCurrentProgram(), indexOf ("Surf Tank"));
}

TEST_F (HostProgramsTest, ProgramChosenOffTheMessageThreadLoadsOnIt)
{
    const auto k = indexOf ("Frozen Dub");
    std::thread host ([this, k] { processor.setCurrentProgram (k); });
    host.join();

    // Noted at once, loaded by the message thread.
    EXPECT_EQ (processor.getCurrentProgram(), k);
    ASSERT_TRUE (EditorTestSupport::pumpUntil (
        [this] { return processor.getValueTreeState().getRawParameterValue ("freeze")->load() > 0.5f; }, 2000));

    const auto loaded = captureSettings();
    auto editor = openEditor();
    editor->getPresetBarState().loadPresetByName ("Frozen Dub");
    EXPECT_EQ (captureSettings(), loaded);
}

// A host that chose a program from its audio thread and then restores a state wants the state: the
// program, still waiting for the message thread, must not overwrite the restored settings later.
TEST_F (HostProgramsTest, StateRestoredAfterAProgramChoiceWins)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto saved = captureSettings();

    std::thread host ([this] { processor.setCurrentProgram (indexOf ("Frozen Dub")); });
    host.join();
    processor.setStateInformation (state.getData(), (int)state.getSize());

    EditorTestSupport::pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (captureSettings(), saved);
    EXPECT_EQ (processor.getCurrentProgram(), indexOf ("Default"));
}

// Hosts restore states from their own thread, which need not be the plug-in's message thread: a choice
// made just before a restore must not load beside or after it, wherever the message thread's poll falls.
// Only a restore that follows the choice within less than a poll interval is sure to come first; on a
// busy machine an attempt can take longer, and then the program may load before the restore, which
// leaves it the current program (a state carries no program), so such an attempt checks the settings
// alone.
TEST_F (HostProgramsTest, ProgramChoiceWaitsAFullPollSoThatARestoreRightAfterItWins)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto saved = captureSettings();
    constexpr double surelyBeforeTheLoadMs = 15.0; // the message thread polls every 20 ms

    auto programChecks = 0;
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        SCOPED_TRACE (attempt);
        processor.setCurrentProgram (indexOf ("Default")); // on the message thread: loads at once

        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::thread choose ([this] { processor.setCurrentProgram (indexOf ("Frozen Dub")); });
        choose.join();
        EditorTestSupport::pumpUntil ([] { return false; }, 5); // the message thread polls meanwhile
        std::thread restore ([&] { processor.setStateInformation (state.getData(), (int)state.getSize()); });
        restore.join();
        const auto restoredWithin = juce::Time::getMillisecondCounterHiRes() - start;

        EditorTestSupport::pumpUntil ([] { return false; }, 60);
        EXPECT_EQ (captureSettings(), saved);
        if (restoredWithin < surelyBeforeTheLoadMs)
        {
            EXPECT_EQ (processor.getCurrentProgram(), indexOf ("Default"));
            ++programChecks;
        }
    }

    if (programChecks == 0)
        GTEST_SKIP() << "no attempt restored within " << surelyBeforeTheLoadMs << " ms of the choice";
}
