/*
 * Drives the multi-tap editor the way a user and a running processor would: with mouse presses and
 * drags, parameter changes, meter values and an animation clock turned by hand. The fixture's
 * editor logs the id of each field it stores and still passes the value on, so tests can check
 * both the order of the writes and what reached the processor. Edits are read back from the
 * processor, while the editor keeps its own copy of the taps that refreshFromProcessor brings up
 * to date. Animation tests call startClock before tick, so that the steps are exact and
 * independent of real time.
 */
#include "Controls/ControlTestSupport.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"
#include "Controls/TapTimelineEditor.h"
#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ControlTestSupport;

namespace
{
// Records every tap value the editor writes, in order, and passes it on to the processor.
struct RecordingTimeline : TapTimelineEditor
{
    using TapTimelineEditor::TapTimelineEditor;

    // The base class gets here through a virtual call for each field, so storing one whole tap
    // adds four ids to the log.
    void storeTapValue (const juce::String& id, float value) override
    {
        written.add (id);
        TapTimelineEditor::storeTapValue (id, value);
    }

    // Field ids such as tap8Level, one per write. setTap empties it, so preparing a tap leaves no
    // trace in what a test checks.
    juce::StringArray written;
};

struct TapTimelineTest : ::testing::Test
{
    KestrovaAudioProcessor processor;
    KestrovaLookAndFeel lookAndFeel;
    // Declared after the processor and the look-and-feel, so it is destroyed before both.
    RecordingTimeline timeline{ processor.getLiveSettings(), processor.getMeters() };
    // The time last passed to advanceAnimation, in milliseconds. It means something only once
    // startClock has run.
    double clockMs = 0.0;

    TapTimelineTest()
    {
        timeline.setLookAndFeel (&lookAndFeel);
        timeline.setBounds (0, 0, 1084, 218);
        // Starts each test with times free of the grid; tests of snapping switch the lock on
        // themselves.
        setSyncLock (false);
    }

    ~TapTimelineTest() override { timeline.setLookAndFeel (nullptr); }

    void setSyncLock (bool on)
    {
        processor.getValueTreeState().getParameter (ParamIDs::multiTapSync)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Writes through the editor and then refreshes its copy, so processor and editor agree before
    // the test acts. The refresh skips a tap that is being dragged.
    void setTap (int index, bool enabled, float timeMs, float level, float pan)
    {
        timeline.writeTap (index, enabled, timeMs, level, pan);
        timeline.refreshFromProcessor();
        timeline.written.clear();
    }

    void disableAllTaps()
    {
        for (int i = 0; i < numTaps; ++i)
            setTap (i, false, 0.0f, 0.5f, 0.0f);
    }

    // Reads the processor, not the editor's copy. Ids count from 1 and indexes from 0, so index 7
    // reads the tap8 values. The on/off state is stored as a float and counts as on above 0.5.
    TapView processorTap (int index)
    {
        using F = TapValueIds::Field;
        return { processor.getTapValue (TapValueIds::make (index + 1, F::enabled)) > 0.5f,
                 processor.getTapValue (TapValueIds::make (index + 1, F::timeMs)),
                 processor.getTapValue (TapValueIds::make (index + 1, F::level)),
                 processor.getTapValue (TapValueIds::make (index + 1, F::pan)) };
    }

    juce::Point<float> pointFor (float timeMs, float level) const
    {
        // Goes through the editor's own geometry, so a press lands on the marker at any size. In
        // the 218-pixel-high editor level 0.5 gives y = 190 - 0.5 * 154 = 113.
        const auto geometry = timeline.getGeometry();
        return { geometry.xForTime (timeMs), geometry.yForLevel (level) };
    }

    void press (juce::Point<float> p, bool shift = false) { timeline.mouseDown (mouseAt (timeline, p.x, p.y, shift)); }
    void drag (juce::Point<float> p, bool shift = false) { timeline.mouseDrag (mouseAt (timeline, p.x, p.y, shift)); }
    void release() { timeline.mouseUp (mouseAt (timeline, 0.0f, 0.0f)); }
    void click (juce::Point<float> p, bool shift = false)
    {
        press (p, shift);
        release();
    }

    // Lines the animation clock up with the editor's without moving anything.
    void startClock()
    {
        // A silent echo holds the playhead, so the tick below only sets the time from which the
        // next step is measured. The wet level is put back afterwards, because tests set it before
        // calling this.
        const auto wet = processor.getMeters().wetMeter.load();
        processor.getMeters().wetMeter = 0.0f;
        clockMs = juce::Time::getMillisecondCounterHiRes() + 1000.0;
        timeline.advanceAnimation (clockMs);
        processor.getMeters().wetMeter = wet;
    }

    void tick (double ms)
    {
        // The editor sees the step as the difference from the previous time, so a negative ms
        // stands for a clock that went back.
        clockMs += ms;
        timeline.advanceAnimation (clockMs);
    }

    // Runs the playhead forward by ms in ticks of at most 50 ms.
    void runPlayhead (double ms)
    {
        // The editor counts at most 100 ms per tick, so a long run has to be split or the playhead
        // would fall short. 280 ms becomes five ticks of 50 and one of 30; zero or less does
        // nothing.
        for (; ms > 0.0; ms -= 50.0)
            tick (juce::jmin (ms, 50.0));
    }
};
} // namespace

TEST (TapTimelineGeometry, PlotAreaAndHeaderFollowTheSize)
{
    struct Case
    {
        int w, h;
        float plotWidth, plotTop, plotHeight;
    };
    // The plot is 28 pixels narrower than the editor and never below 0. At full size it starts at
    // 36 and ends 28 above the bottom: 218 - 36 - 28 = 154, and at a height of 64 nothing is left.
    // In the two lowest rows the top moves up to 0.8 of the height, 32 and 8.
    const Case cases[] = {
        { 1084, 218, 1056.0f, 36.0f, 154.0f }, // the editor's size
        { 200, 64, 172.0f, 36.0f, 0.0f },      // just too low for a plot
        { 200, 40, 172.0f, 32.0f, 0.0f },      // header squeezed
        { 20, 10, 0.0f, 8.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto g = TapTimelineGeometry::forSize (c.w, c.h);
        EXPECT_FLOAT_EQ (g.plotWidth, c.plotWidth);
        EXPECT_FLOAT_EQ (g.plotTop, c.plotTop);
        EXPECT_FLOAT_EQ (g.plotHeight, c.plotHeight);
        EXPECT_FLOAT_EQ (g.plotBottom, c.plotTop + c.plotHeight);
    }

    const auto g = TapTimelineGeometry::forSize (1084, 218);
    // The plot spans 1500 ms, so one millisecond is 1056 / 1500 = 0.704 pixels.
    EXPECT_NEAR (g.xForTime (1.0f) - g.xForTime (0.0f), 0.704f, 1.0e-5f);
    // Pixels count downwards, so level 0 is the plot's bottom edge and level 1 its top.
    EXPECT_FLOAT_EQ (g.yForLevel (0.0f), 190.0f);
    EXPECT_FLOAT_EQ (g.yForLevel (1.0f), 36.0f);
    EXPECT_TRUE (g.isOnTrash ({ 1051.0f, 5.0f }));
    EXPECT_FALSE (g.isOnTrash ({ 1073.0f, 16.0f })); // right edge excluded
    EXPECT_TRUE (g.isOnDice ({ 1040.9f, 26.9f }));
    EXPECT_FALSE (g.isOnDice ({ 1030.0f, 27.0f })); // bottom edge excluded
    EXPECT_EQ (g.syncLockBounds(), juce::Rectangle<int> (979, 8, 30, 16));
}

TEST_F (TapTimelineTest, SwitchSitsInTheHeaderAsACompactSwitch)
{
    EXPECT_EQ (timeline.getSyncLockButton().getBounds(), juce::Rectangle<int> (979, 8, 30, 16));
    EXPECT_TRUE (static_cast<bool> (timeline.getSyncLockButton().getProperties()["compact"]));
    // Sets the parameter and not the button, so the button has to follow it.
    setSyncLock (true);
    EXPECT_TRUE (timeline.getSyncLockButton().getToggleState());
}

TEST_F (TapTimelineTest, ClickAddsTheLowestDisabledTapWrittenInFieldOrderAndDragsIt)
{
    // A new processor has taps 1 to 7 on; tap 8 is the free one. Its pan is kept.
    setTap (7, false, 1200.0f, 0.5f, 0.4f);
    // The press alone adds the tap and takes hold of it, so the drag below moves the new tap
    // without a second press.
    press (pointFor (1000.0f, 0.5f));

    const auto added = processorTap (7);
    EXPECT_TRUE (added.enabled);
    EXPECT_NEAR (added.timeMs, 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ (added.level, 0.5f);
    EXPECT_FLOAT_EQ (added.pan, 0.4f);
    // All four fields are written, including the pan that did not change, with the on/off state
    // first.
    EXPECT_EQ (timeline.written, juce::StringArray ("tap8Enabled", "tap8TimeMs", "tap8Level", "tap8Pan"));
    EXPECT_EQ (timeline.getDragIndex(), 7);

    drag (pointFor (1200.0f, 0.25f));
    EXPECT_NEAR (processorTap (7).timeMs, 1200.0f, 0.01f);
    EXPECT_FLOAT_EQ (processorTap (7).level, 0.25f);
    drag ({ -50.0f, 400.0f }); // beyond the plot: limited to 0 ms and level 0
    EXPECT_EQ (processorTap (7).timeMs, 0.0f);
    EXPECT_EQ (processorTap (7).level, 0.0f);
    release();
    EXPECT_EQ (timeline.getDragIndex(), -1);

    // A gap lower down is filled first.
    setTap (2, false, 550.0f, 0.5f, 0.0f);
    // 50 ms at level 0.95 is clear of the other taps' markers and remove buttons, so the click
    // counts as one on empty space.
    click (pointFor (50.0f, 0.95f));
    EXPECT_TRUE (processorTap (2).enabled);
}

TEST_F (TapTimelineTest, SnapTimeFollowsSyncLockAndTheMainDelay)
{
    struct Case
    {
        bool syncLock;
        float delayMs, timeMs, expected;
    };
    // Times go to the nearest multiple of the main delay, with a half rounding up: 1000 / 375 =
    // 2.67 gives 3 * 375 = 1125, and 187.5 gives 375. A delay of 0.4 acts as a 1 ms grid, so 2.4
    // becomes 2 and 2.6 becomes 3. On a 2000 ms grid 1200 rounds to 2000 and is then limited to
    // 1500. Without the lock the time passes through unchanged.
    const Case cases[] = {
        { true, 375.0f, 1000.0f, 1125.0f },  { true, 375.0f, 180.0f, 0.0f },      { true, 375.0f, 187.5f, 375.0f },
        { true, 0.4f, 2.4f, 2.0f },          { true, 0.4f, 2.6f, 3.0f },          { true, 2000.0f, 800.0f, 0.0f },
        { true, 2000.0f, 1200.0f, 1500.0f }, { false, 375.0f, 1000.0f, 1000.0f }, { false, 375.0f, 1234.56f, 1234.56f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.timeMs) + " on a grid of " + juce::String (c.delayMs));
        setSyncLock (c.syncLock);
        // No refresh follows, so snapTime has to pick up the new delay from the meters by itself.
        processor.getMeters().currentDelayMs = c.delayMs;
        EXPECT_FLOAT_EQ (timeline.snapTime (c.timeMs), c.expected);
    }

    // Clicks and drags snap too.
    setSyncLock (true);
    processor.getMeters().currentDelayMs = 375.0f;
    // Index 7 is the one tap that is off in a new processor, so this press creates it.
    press (pointFor (1000.0f, 0.5f));
    EXPECT_FLOAT_EQ (processorTap (7).timeMs, 1125.0f);
    drag (pointFor (180.0f, 0.5f));
    EXPECT_FLOAT_EQ (processorTap (7).timeMs, 0.0f);
    release();
}

TEST_F (TapTimelineTest, ShiftDragSetsPanOnlyAndIsFixedAtPress)
{
    disableAllTaps();
    setTap (0, true, 750.0f, 0.5f, 0.0f);

    press (pointFor (750.0f, 0.5f), true);
    // Pan follows x alone: x = 0 gives -1 and x = 1084 gives 1. The different heights, 10 and 200,
    // must not reach the level.
    drag ({ 0.0f, 10.0f }, true);
    EXPECT_FLOAT_EQ (processorTap (0).pan, -1.0f);
    drag ({ 1084.0f, 200.0f }, false); // letting go of Shift mid-drag changes nothing
    EXPECT_FLOAT_EQ (processorTap (0).pan, 1.0f);
    EXPECT_FLOAT_EQ (processorTap (0).timeMs, 750.0f);
    EXPECT_FLOAT_EQ (processorTap (0).level, 0.5f);
    release();

    // The reverse case: a plain press moves time and level for the whole drag, and Shift pressed
    // later leaves the pan at the 1 set above.
    press (pointFor (750.0f, 0.5f), false);
    drag (pointFor (300.0f, 0.8f), true);
    EXPECT_NEAR (processorTap (0).timeMs, 300.0f, 0.01f);
    EXPECT_FLOAT_EQ (processorTap (0).pan, 1.0f);
    release();
}

TEST_F (TapTimelineTest, RemoveButtonsWinOverMarkers)
{
    // One tap's little x lies exactly on another tap's marker; the x wins, whichever tap is lower.
    struct Case
    {
        int buttonTap, markerTap;
    };
    const Case cases[] = { { 0, 1 }, { 1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.buttonTap) + " over " + juce::String (c.markerTap));
        disableAllTaps();
        const auto geometry = timeline.getGeometry();
        setTap (c.buttonTap, true, 500.0f, 0.4f, 0.0f);
        // Places the second marker 14 pixels right of and 14 above the first, where the first
        // tap's remove button lies. That is 14 / 1056 * 1500 = 19.9 ms later and 14 / 154 = 0.09
        // higher in level.
        const float markerTime = 500.0f + 14.0f / geometry.plotWidth * 1500.0f;
        const float markerLevel = 0.4f + 14.0f / geometry.plotHeight;
        setTap (c.markerTap, true, markerTime, markerLevel, 0.0f);

        click (pointFor (markerTime, markerLevel));
        EXPECT_FALSE (processorTap (c.buttonTap).enabled);
        EXPECT_FLOAT_EQ (processorTap (c.buttonTap).timeMs, 500.0f); // only switched off
        EXPECT_TRUE (processorTap (c.markerTap).enabled);
    }
}

TEST_F (TapTimelineTest, TrashDisablesEveryTapAndKeepsTheirValues)
{
    const auto before = processorTap (3);
    // The middle of the trash icon, whose area starts at (1051, 5) and ends before x = 1073.
    click ({ 1062.0f, 16.0f });
    for (int i = 0; i < numTaps; ++i)
        EXPECT_FALSE (processorTap (i).enabled) << i;
    EXPECT_EQ (processorTap (3).timeMs, before.timeMs);
    EXPECT_EQ (processorTap (3).level, before.level);

    timeline.written.clear();
    click ({ 1062.0f, 16.0f }); // nothing left on: still writes all eight taps
    // Eight taps with four fields each.
    EXPECT_EQ (timeline.written.size(), 32);
}

TEST_F (TapTimelineTest, DiceRollsAValidPatternFromItsGenerator)
{
    for (const bool syncLock : { false, true })
    {
        setSyncLock (syncLock);
        processor.getMeters().currentDelayMs = 375.0f;
        for (juce::int64 seed = 1; seed <= 40; ++seed)
        {
            SCOPED_TRACE ("seed " + juce::String (seed) + (syncLock ? " sync" : ""));
            juce::Random random (seed);
            // A separate generator with the same seed predicts the count without using up a draw
            // from the one handed to the editor. nextInt (8) gives 0 to 7, so the count is 1 to 8.
            const int expectedCount = 1 + juce::Random (seed).nextInt (8); // the first draw is the count
            timeline.rollRandomPattern (random);

            int enabled = 0;
            for (int i = 0; i < numTaps; ++i)
            {
                const auto tap = processorTap (i);
                // Nothing is refreshed in between: the roll itself has to leave the editor's copy
                // and the processor equal.
                EXPECT_EQ (tap, timeline.getTapView (i));
                if (tap.enabled)
                {
                    ++enabled;
                    EXPECT_GE (tap.timeMs, 0.0f);
                    EXPECT_LE (tap.timeMs, 1500.0f);
                    EXPECT_GE (tap.level, 0.15f);
                    EXPECT_LE (tap.level, 0.9f);
                    EXPECT_GE (tap.pan, -1.0f);
                    EXPECT_LE (tap.pan, 1.0f);
                    if (syncLock)
                    {
                        // The grid points 0, 375, 750, 1125 and 1500 are exact as floats, so the
                        // remainder can be compared with 0 directly.
                        EXPECT_EQ (std::fmod (tap.timeMs, 375.0f), 0.0f);
                    }
                }
                else
                {
                    // Unlike the trash, a roll resets the taps it does not use to these fixed
                    // values.
                    EXPECT_EQ (tap, (TapView{ false, 0.0f, 0.5f, 0.0f }));
                }
            }
            EXPECT_EQ (enabled, expectedCount);
        }
    }

    // The same seed gives the same pattern.
    juce::Random first (7), second (7);
    timeline.rollRandomPattern (first);
    const auto pattern = timeline.getTapView (5);
    timeline.rollRandomPattern (second);
    EXPECT_EQ (timeline.getTapView (5), pattern);

    // The icon rolls with the editor's own generator and ends any drag.
    setTap (0, true, 150.0f, 0.7f, 0.0f);
    press (pointFor (150.0f, 0.7f));
    ASSERT_EQ (timeline.getDragIndex(), 0);
    click ({ 1030.0f, 16.0f });
    EXPECT_EQ (timeline.getDragIndex(), -1);
    int enabled = 0;
    for (int i = 0; i < numTaps; ++i)
        enabled += processorTap (i).enabled ? 1 : 0;
    // The test does not control the seed of the editor's own generator, so only the lower limit of
    // one tap can be expected.
    EXPECT_GE (enabled, 1);
}

TEST_F (TapTimelineTest, WithAllEightTapsOnAClickOnEmptySpaceDoesNothing)
{
    // Taps 1 to 7 are already on, so this fills the last free place.
    setTap (7, true, 1200.0f, 0.5f, 0.0f);
    press (pointFor (50.0f, 0.95f));
    EXPECT_TRUE (timeline.written.isEmpty());
    EXPECT_EQ (timeline.getDragIndex(), -1);
    // The press took hold of no tap, so the drag has nothing to move.
    drag (pointFor (700.0f, 0.2f));
    EXPECT_TRUE (timeline.written.isEmpty());
}

TEST_F (TapTimelineTest, RefreshLeavesTheDraggedTapAlone)
{
    press (pointFor (150.0f, 0.7f)); // tap 1's marker
    ASSERT_EQ (timeline.getDragIndex(), 0);
    // Both values are set past the editor, one on the held tap and one on a free tap. The refresh
    // takes over 43 at once, but 42 only after the release, so that outside changes do not pull a
    // marker from under the pointer.
    processor.setTapValue ("tap1TimeMs", 42.0f);
    processor.setTapValue ("tap2TimeMs", 43.0f);
    timeline.refreshFromProcessor();
    EXPECT_EQ (timeline.getTapView (0).timeMs, 150.0f);
    EXPECT_EQ (timeline.getTapView (1).timeMs, 43.0f);

    release();
    timeline.refreshFromProcessor();
    EXPECT_EQ (timeline.getTapView (0).timeMs, 42.0f);
}

TEST_F (TapTimelineTest, DragOnAComponentWithoutPlotAreaWritesNothing)
{
    // 20 x 50 leaves no plot: every marker sits at (14, 36) and a drag could not be mapped back.
    timeline.setBounds (0, 0, 20, 50);
    // The press still takes hold of a tap although all markers coincide. Which one is left open,
    // so the index is only required not to be -1.
    press ({ 14.0f, 36.0f });
    ASSERT_GE (timeline.getDragIndex(), 0);
    timeline.written.clear();
    drag ({ 18.0f, 30.0f });
    EXPECT_TRUE (timeline.written.isEmpty());
    // Mapping a pixel back would divide by a width or height of 0, so the values are also checked
    // for infinity and NaN.
    for (int i = 0; i < numTaps; ++i)
        EXPECT_TRUE (std::isfinite (processorTap (i).timeMs) && std::isfinite (processorTap (i).level)) << i;
}

TEST_F (TapTimelineTest, PlayheadCrossingsFlashTaps)
{
    struct Case
    {
        const char* what;
        double startMs, stepMs;
        float tapMs;
        bool flashes;
    };
    // With a period of 500 ms a step covers its start but not its end: from 250 by 50 it takes in
    // 250 and leaves out 300. From 450 by 100 it wraps to 50 and covers 450 to 500 and 0 to 50, so
    // taps at 20 and 480 flash and one at 200 does not. A tap at 1200 lies beyond the period, and
    // the playhead never gets there.
    const Case cases[] = {
        { "passed", 250.0, 50.0, 280.0f, true },
        { "at the start of the step", 250.0, 50.0, 250.0f, true },
        { "at the end of the step", 250.0, 50.0, 300.0f, false },
        { "after the wrap", 450.0, 100.0, 20.0f, true },
        { "before the wrap", 450.0, 100.0, 480.0f, true },
        { "not reached on a wrapping step", 450.0, 100.0, 200.0f, false },
        { "beyond the period, on a wrapping step", 450.0, 100.0, 1200.0f, false },
        { "beyond the period", 250.0, 50.0, 1200.0f, false },
    };

    processor.getMeters().currentDelayMs = 500.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        disableAllTaps();
        processor.getMeters().wetMeter = 1.0f;
        startClock();
        // The playhead stays where the previous case left it. If it is already past the start it
        // has to go on through the wrap: from 350 to 250 takes 250 - 350 + 500 = 400 ms.
        runPlayhead (c.startMs - timeline.getPlayheadMs() + (timeline.getPlayheadMs() > c.startMs ? 500.0 : 0.0));
        ASSERT_NEAR (timeline.getPlayheadMs(), c.startMs, 1.0e-6);
        for (int quiet = 0; quiet < 10; ++quiet) // let earlier flashes die out without moving
        {
            // With no wet signal the playhead holds while flashes go on ageing. Ten ticks of 33 ms
            // make 330 ms, longer than the 180 ms a flash lasts.
            processor.getMeters().wetMeter = 0.0f;
            tick (33.0);
        }
        processor.getMeters().wetMeter = 1.0f;

        // The tap is set only now, so the run-up to the start position cannot make it flash. Phase
        // 1 means that no flash is running, phase 0 that one has just begun.
        setTap (0, true, c.tapMs, 0.5f, 0.0f);
        ASSERT_EQ (timeline.getFlashPhase (0), 1.0f);
        tick (c.stepMs);
        EXPECT_EQ (timeline.getFlashPhase (0) == 0.0f, c.flashes);
    }
}

TEST_F (TapTimelineTest, SilentEchoHoldsThePlayheadAndMetersFlash)
{
    disableAllTaps();
    setTap (0, true, 1200.0f, 0.5f, 0.0f);
    processor.getMeters().currentDelayMs = 500.0f;
    // A wet level of 0.002 still counts as silence. The tap at 1200 ms is beyond the 500 ms period
    // as well, so only its meter can make it flash.
    processor.getMeters().wetMeter = 0.002f;
    startClock();
    tick (33.0);
    EXPECT_EQ (timeline.getPlayheadMs(), 0.0);
    EXPECT_EQ (timeline.getFlashPhase (0), 1.0f);

    // A tap beyond the period flashes when its output rises above 0.05, not again while it stays.
    processor.getMeters().tapMeters[0] = 0.2f;
    tick (33.0);
    EXPECT_EQ (timeline.getFlashPhase (0), 0.0f);
    // The flash began at phase 0 in the previous tick and ages from here on: 36 of 180 ms, then
    // 136. The last tick would bring it to 236, and the phase stops at 1. The meter stays at 0.2
    // all the while, so no second flash starts.
    tick (36.0);
    EXPECT_FLOAT_EQ (timeline.getFlashPhase (0), 36.0f / 180.0f);
    tick (500.0); // a stall counts as 100 ms
    EXPECT_FLOAT_EQ (timeline.getFlashPhase (0), 136.0f / 180.0f);
    tick (100.0);
    EXPECT_EQ (timeline.getFlashPhase (0), 1.0f);
}

TEST_F (TapTimelineTest, StallAdvancesThePlayheadBy100MsAtMost)
{
    processor.getMeters().currentDelayMs = 1000.0f;
    processor.getMeters().wetMeter = 1.0f;
    startClock();
    tick (5000.0);
    EXPECT_DOUBLE_EQ (timeline.getPlayheadMs(), 100.0);
    tick (-20.0); // a clock that went back moves nothing
    EXPECT_DOUBLE_EQ (timeline.getPlayheadMs(), 100.0);

    processor.getMeters().currentDelayMs = 5.0f; // the period is never shorter than 20 ms
    tick (30.0);
    // The playhead stands at 100, already beyond the new 20 ms period: 100 + 30 = 130, which wraps
    // to 10.
    EXPECT_DOUBLE_EQ (timeline.getPlayheadMs(), std::fmod (130.0, 20.0));
}

TEST_F (TapTimelineTest, SnapshotShowsPanColoursHalosAndTheHint)
{
    // The hint's letters: muted at 85 % over the panel, in the middle of the plot.
    const auto hintColour = Palette::panel.overlaidWith (Palette::muted.withAlpha (static_cast<juce::uint8> (217)));
    const auto hintArea = [this]
    { return timeline.getGeometry().plotArea().toNearestInt().withSizeKeepingCentre (300, 40); };

    disableAllTaps();
    {
        const auto empty = snapshot (timeline);
        writeSnapshot (empty, "TapTimelineEditor-empty");
        // Asking for more than 20 matching pixels keeps a few stray edge pixels from passing as
        // text.
        EXPECT_GT (countPixelsNear (empty, hintColour, hintArea(), 6, 0.9f), 20);
    }

    setTap (0, true, 300.0f, 0.8f, -1.0f);
    setTap (1, true, 900.0f, 0.6f, 1.0f);
    setTap (2, true, 1200.0f, 0.3f, 0.0f);
    processor.getMeters().tapMeters[2] = 0.7f; // halo
    processor.getMeters().currentDelayMs = 1500.0f;
    processor.getMeters().wetMeter = 0.5f;
    startClock();
    // With a period of 1500 ms the playhead ends at 500, away from the markers at 300, 900 and
    // 1200.
    runPlayhead (500.0);

    const auto image = snapshot (timeline);
    writeSnapshot (image, "TapTimelineEditor");
    ASSERT_FALSE (isUniform (image));

    const auto left = pointFor (300.0f, 0.8f).toInt();
    const auto right = pointFor (900.0f, 0.6f).toInt();
    // Full left pan shows as accent and full right as sky, compared exactly at the centre of each
    // marker.
    EXPECT_EQ (image.getPixelAt (left.x, left.y), Palette::accent);
    EXPECT_EQ (image.getPixelAt (right.x, right.y), Palette::sky);
    EXPECT_EQ (countPixelsNear (image, hintColour, hintArea(), 6, 0.9f), 0);               // hint gone
    EXPECT_GT (countPixelsNear (image, Palette::accent, { 0, 4, 1084, 24 }, 30, 0.5f), 0); // title

    // The halo tints the panel beside the centred tap.
    const auto halo = pointFor (1200.0f, 0.3f).toInt() + juce::Point<int> (20, 0);
    // Any difference from the plain panel will do, so the strength of the tint is left open.
    EXPECT_NE (image.getPixelAt (halo.x, halo.y), Palette::panel);
}

TEST_F (TapTimelineTest, RepaintsOnlyWhenSomethingVisibleChanged)
{
    processor.getMeters().currentDelayMs = 500.0f;
    processor.getMeters().wetMeter = 0.0f;
    startClock();
    // Attached after startClock, so that repaints from setting up are not counted.
    auto& repaints = RepaintCounter::attachTo (timeline);

    tick (33.0); // silent echo, no flash, no meter: an idle window draws nothing
    timeline.refreshFromProcessor();
    EXPECT_EQ (repaints.requests, 0);

    processor.getMeters().tapMeters[7] = 0.001f; // below the halo: invisible
    tick (33.0);
    EXPECT_EQ (repaints.requests, 0);

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // The changes are stored as functions so that each runs only after the editor has settled and
    // the counter is reset. The order matters: the halo can go out only because the case before
    // left the meter at 0.02. That value is visible as a halo but below the 0.05 that starts a
    // flash.
    const Case cases[] = {
        { "playhead moves", [&] { processor.getMeters().wetMeter = 0.5f; } },
        { "halo changes", [&] { processor.getMeters().tapMeters[0] = 0.02f; } },
        { "halo goes out", [&] { processor.getMeters().tapMeters[0] = 0.0f; } },
        { "tap changed elsewhere", [&] { processor.setTapValue ("tap3Level", 0.9f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.getMeters().wetMeter = 0.0f;
        // 330 ms with the playhead held outlast any flash left by the case before, which would
        // otherwise ask for repaints of its own.
        for (int i = 0; i < 10; ++i)
            tick (33.0); // settle
        repaints.requests = 0;
        c.change();
        // The tick picks up changes in the meters and the playhead, the refresh changes in the tap
        // values, so between them they cover every case.
        tick (33.0);
        timeline.refreshFromProcessor();
        EXPECT_GT (repaints.requests, 0);
    }

    // With all eight taps on, a click on empty space changes nothing and draws nothing.
    setTap (7, true, 1200.0f, 0.5f, 0.0f);
    processor.getMeters().wetMeter = 0.0f;
    tick (33.0);
    // Switching on tap 8 may itself ask for a repaint, so the count starts again just before the
    // click.
    repaints.requests = 0;
    click (pointFor (50.0f, 0.95f));
    EXPECT_EQ (repaints.requests, 0);
}
