/*
 * Checks the undo history by changing settings inside and outside recorded steps and comparing
 * them after undo and redo. A step covers what changed between its outermost begin and end, so
 * changes made outside it survive an undo. Restoring the host state empties the history and voids
 * a step that is still open.
 */
#include "Core/EditHistory.h"
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct EditHistoryTest : ::testing::Test
{
    KestrovaAudioProcessor processor;
    EditHistory& history = processor.getEditHistory();

    SettingsSnapshot settings() { return SettingsSnapshot::capture (processor.getLiveSettings()); }

    // As a control of the editor sets a parameter: inside a gesture, so it is a step.
    void userSets (const char* id, float plainValue)
    {
        history.recordStep ([&] { hostSets (id, plainValue); });
    }

    // As host automation does: no gesture, no step.
    void hostSets (const char* id, float plainValue)
    {
        // setValueNotifyingHost takes a value from 0 to 1, so the plain value is converted and may
        // be rounded on the way. Tests that need the exact result read the stored value back.
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float value (const char* id) const { return processor.getValueTreeState().getRawParameterValue (id)->load(); }
};
} // namespace

TEST_F (EditHistoryTest, UndoRestoresOnlyWhatTheStepChangedSoHostAutomationInBetweenStays)
{
    userSets (ParamIDs::feedback, 0.9f);
    const auto edited = value (ParamIDs::feedback);
    hostSets (ParamIDs::dryWet, 0.8f);
    const auto automated = value (ParamIDs::dryWet);
    processor.setTapValue ("tap3Level", 0.125f); // a state restore or preset from elsewhere
    EXPECT_TRUE (history.canUndo());

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (value (ParamIDs::feedback), 0.5f);
    EXPECT_EQ (value (ParamIDs::dryWet), automated);
    EXPECT_EQ (processor.getTapValue ("tap3Level"), 0.125f);
    EXPECT_FALSE (history.canUndo());

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (value (ParamIDs::feedback), edited);
    EXPECT_EQ (value (ParamIDs::dryWet), automated);
    EXPECT_FALSE (history.canRedo());

    // Automation alone is never a step, and neither is a step that changed nothing.
    history.clear();
    hostSets (ParamIDs::drive, 0.7f);
    history.recordStep ([] {});
    EXPECT_FALSE (history.canUndo());
}

TEST_F (EditHistoryTest, NestedStepsAreOneAndAStepOpenBlocksUndo)
{
    const auto start = settings();
    // userSets opens and closes a step of its own 30 times, yet these all merge into the outer
    // one. The single undo below therefore takes back both the tone, moved from 2100 up to 5000,
    // and the tap time.
    history.beginStep();
    for (int move = 1; move <= 30; ++move)
        userSets (ParamIDs::toneHz, 2000.0f + 100.0f * (float)move); // nested inside the open step
    processor.setTapValue ("tap1TimeMs", 420.0f);
    EXPECT_FALSE (history.undo());
    history.endStep();

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (settings(), start);
    EXPECT_FALSE (history.canUndo());
}

TEST_F (EditHistoryTest, KeepsMoreThanAHundredStepsAndWalksThemBackAndForthExactly)
{
    constexpr int steps = 150;
    // stages[i] holds the settings after i steps, so 150 steps give 151 entries, with the
    // untouched start at index 0.
    std::vector<SettingsSnapshot> stages{ settings() };
    for (int i = 0; i < steps; ++i)
    {
        // Every third step edits a tap: i = 2 sets tap3Pan to 0.02. Successive values for one
        // target differ, as with delayGlideMs at 0, 4, 6, 10 and 0 again, because a step that
        // changed nothing would not be recorded and the undo count would no longer match the
        // stages.
        if (i % 3 == 2)
            history.recordStep (
                [&] { processor.setTapValue ("tap" + juce::String (1 + i % 8) + "Pan", 0.01f * (float)(i % 100)); });
        else
            userSets (i % 2 == 0 ? ParamIDs::delayGlideMs : ParamIDs::outputGainDb, (float)(i % 12));
        stages.push_back (settings());
    }

    for (int i = steps; i > 0; --i)
    {
        SCOPED_TRACE (i);
        ASSERT_EQ (settings(), stages[(size_t)i]);
        ASSERT_TRUE (history.undo());
    }
    EXPECT_EQ (settings(), stages.front());
    EXPECT_FALSE (history.canUndo());

    for (int i = 1; i <= steps; ++i)
    {
        ASSERT_TRUE (history.redo());
        ASSERT_EQ (settings(), stages[(size_t)i]) << i;
    }
}

TEST_F (EditHistoryTest, AHostStateRestoreIsNotRecordedAndClearsTheHistory)
{
    KestrovaAudioProcessor other;
    auto* parameter = other.getValueTreeState().getParameter (ParamIDs::feedback);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.1f));
    const auto savedFeedback = other.getValueTreeState().getRawParameterValue (ParamIDs::feedback)->load();
    juce::MemoryBlock block;
    other.getStateInformation (block);

    // A finished step from before the restore, which has to vanish along with the open one.
    userSets (ParamIDs::drive, 0.9f);

    // A restore on the host's thread while the user holds a knob: the step is dropped at release,
    // since what it found before is gone.
    history.beginStep();
    hostSets (ParamIDs::toneHz, 500.0f);
    // join() waits here, so the restore is complete before endStep runs. The calls come from two
    // threads but do not overlap.
    std::thread ([&] { processor.setStateInformation (block.getData(), (int)block.getSize()); }).join();
    history.endStep();

    EXPECT_EQ (value (ParamIDs::feedback), savedFeedback);
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.undo());
    EXPECT_EQ (value (ParamIDs::feedback), savedFeedback);
}
