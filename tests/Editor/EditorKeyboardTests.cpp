// The editor driven from the keyboard as a user would: the window is on a (virtual) screen, the
// keys go in where the window system delivers them (the window's peer), and the parameters and
// gestures are read as the host sees them (through the processor's listeners).

#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace EditorTestSupport;

namespace
{
// What a host learns of parameter changes: values and gesture brackets.
struct HostView : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
        if (begins[index] <= ends[index])
            ++changesOutsideGestures;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    void clear()
    {
        changes.clear();
        begins.clear();
        ends.clear();
        changesOutsideGestures = 0;
    }

    int totalGestures() const
    {
        int total = 0;
        for (const auto& [index, count] : begins)
            total += count;
        return total;
    }

    std::map<int, int> changes, begins, ends;
    int changesOutsideGestures = 0;
};

struct EditorKeyboardTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor;
    HostView host;

    void SetUp() override
    {
        if (!prepareDisplay())
        {
            if (std::getenv ("KESTROVA_REQUIRE_DISPLAY") != nullptr)
                FAIL() << "no display, though this run was given one";
            GTEST_SKIP() << "needs a display";
        }
        editor = openEditor();
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        processor.addListener (&host);
    }

    void TearDown() override
    {
        processor.removeListener (&host);
        editor.reset();
    }

    juce::Component* first() { return editor->createKeyboardFocusTraverser()->getDefaultComponent (editor.get()); }

    // Puts the keyboard on the first control, as a click on the window and a Tab would.
    void focusFirst()
    {
        auto* target = first();
        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                target->grabKeyboardFocus();
                return target->hasKeyboardFocus (false);
            }));
    }

    bool press (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }

    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    float plain (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    int indexOf (const char* id) { return processor.getValueTreeState().getParameter (id)->getParameterIndex(); }

    float tap (int number, TapValueIds::Field field)
    {
        return processor.getTapValue (TapValueIds::make (number, field));
    }
};

juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}

const juce::KeyPress tab = key (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab = key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
const juce::KeyPress right = key (juce::KeyPress::rightKey);
const juce::KeyPress left = key (juce::KeyPress::leftKey);
const juce::KeyPress up = key (juce::KeyPress::upKey);
const juce::KeyPress down = key (juce::KeyPress::downKey);
const juce::KeyPress shiftRight = key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier);
const juce::KeyPress shiftDown = key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
const juce::KeyPress pageUp = key (juce::KeyPress::pageUpKey);
const juce::KeyPress pageDown = key (juce::KeyPress::pageDownKey);
const juce::KeyPress home = key (juce::KeyPress::homeKey);
const juce::KeyPress end = key (juce::KeyPress::endKey);
const juce::KeyPress space = juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ');
const juce::KeyPress returnKey = key (juce::KeyPress::returnKey);
const juce::KeyPress deleteKey = key (juce::KeyPress::deleteKey);

// The header's "A", "B" and "A→B" buttons stand between the preset arrows and the panels; undo, redo
// and "B→A" are greyed with an empty history and A active, so Tab passes them over.
constexpr int compareButtonsInTabOrder = 3;

// Tabs from the first control to the one `count` places on in the header-less count of the panels'
// order (SYNC is 4).
std::vector<juce::KeyPress> tabs (int count, std::initializer_list<juce::KeyPress> then = {})
{
    std::vector<juce::KeyPress> keys ((size_t)(count + compareButtonsInTabOrder), tab);
    keys.insert (keys.end(), then);
    return keys;
}

// The value one hundredth (or one tenth) of the parameter's travel away, on its grid.
float along (juce::RangedAudioParameter& parameter, float from, float proportion)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (
        range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (from) + proportion)));
}
} // namespace

TEST_F (EditorKeyboardTest, TabVisitsEveryControlPanelByPanelAndWrapsRound)
{
    // With the defaults: sync on (DELAY TIME is disabled), CHARACTER bypassed (only its switch
    // takes the keyboard), the Normal reverb engine, no update link, no Save button.
    using namespace ParamIDs;
    auto slider = [&] (const char* id) -> juce::Component* { return &editor->findKnob (id)->slider; };
    auto toggle = [&] (const char* id) -> juce::Component* { return &editor->findToggle (id)->button; };
    const std::vector<std::pair<const char*, juce::Component*>> expected = {
        { "version link", &editor->getVersionLink() },
        { "preset list", &editor->getPresetCombo() },
        { "previous preset", &editor->getPrevPresetButton() },
        { "next preset", &editor->getNextPresetButton() },
        { "A", &editor->getCompareButtons().getSlotButton (CompareSlots::Slot::a) },
        { "B", &editor->getCompareButtons().getSlotButton (CompareSlots::Slot::b) },
        { "A to B", &editor->getCompareButtons().getCopyButton (CompareSlots::Slot::a) },
        { "SYNC", toggle (syncEnabled) },
        { "DIVISION", &editor->getDivisionKnob().getSlider() },
        { "FEEDBACK", slider (feedback) },
        { "PING PONG", toggle (pingPong) },
        { "MODE", &editor->findCombo (delayTimeMode)->box },
        { "GLIDE", slider (delayGlideMs) },
        { "TONE switch", editor->getSections()[1].sectionSwitch },
        { "FILTER", &editor->getFilterSelector() },
        { "TONE", slider (toneHz) },
        { "DRIVE", slider (drive) },
        { "CHARACTER switch", editor->getSections()[2].sectionSwitch },
        { "REVERB switch", editor->getSections()[3].sectionSwitch },
        { "engine", toggle (reverbMode) },
        { "SIZE", slider (reverbSize) },
        { "DAMPING", slider (reverbDamp) },
        { "MIX", slider (reverbMix) },
        { "DRY/WET", slider (dryWet) },
        { "OUTPUT", slider (outputGainDb) },
        { "SEND", slider (echoSend) },
        { "THROW", &editor->getThrowButton() },
        { "SYNC LOCK", &editor->getTapEditor().getSyncLockButton() },
        { "tap timeline", &editor->getTapEditor() },
    };

    focusFirst();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (focused(), expected[i].second);
        // The ring marks it (mouse users never see it: their clicks move the focus with a button
        // down). It learns of the focus from the framework's asynchronous focus callback.
        pumpUntil ([&] { return editor->getFocusRing().getTarget() == expected[i].second; }, 1000);
        EXPECT_EQ (editor->getFocusRing().getTarget(), expected[i].second);
        EXPECT_TRUE (editor->getFocusRing().isVisible());
        press (tab);
    }

    // In the timeline Tab first visits the seven taps that are on by default.
    auto& timeline = editor->getTapEditor();
    for (int selected = 1; selected < 7; ++selected)
    {
        EXPECT_EQ (focused(), &timeline);
        EXPECT_EQ (timeline.getSelectedTap(), selected);
        press (tab);
    }
    EXPECT_EQ (focused(), expected.front().second) << "Tab after the last control wraps to the first";

    for (size_t i = expected.size(); i-- > 0;)
    {
        press (shiftTab);
        SCOPED_TRACE (juce::String ("Shift+Tab to ") + expected[i].first);
        EXPECT_EQ (focused(), expected[i].second);
    }

    // Switching CHARACTER on brings its controls into the order, right after its switch, KEY after
    // DUCK; Space switches KEY like any switch.
    setParameter (characterOn, 1.0f);
    editor->timerCallback();
    editor->getSections()[2].sectionSwitch->grabKeyboardFocus();
    for (auto* next : { slider (wowFlutterAmount), toggle (reverseEnabled), toggle (freeze), slider (duckAmount),
                        toggle (duckKey), editor->getSections()[3].sectionSwitch })
    {
        press (tab);
        EXPECT_EQ (focused(), next);
    }
    press (shiftTab);
    press (space);
    EXPECT_EQ (plain (duckKey), 1.0f);
}

TEST_F (EditorKeyboardTest, KeysSetParametersAsTheHostSeesThemWithOneGesturePerChange)
{
    using namespace ParamIDs;
    auto& feedbackParameter = *processor.getValueTreeState().getParameter (feedback);
    auto& toneParameter = *processor.getValueTreeState().getParameter (toneHz);
    auto& outputParameter = *processor.getValueTreeState().getParameter (outputGainDb);

    // Tab counts from the first control follow the order of the test above.
    struct Case
    {
        const char* what;
        std::vector<juce::KeyPress> keys;
        const char* parameterID;
        float expected;
        int gestures;
    } const cases[] = {
        { "FEEDBACK right: a fine step", tabs (6, { right }), feedback, along (feedbackParameter, 0.5f, 0.01f), 1 },
        { "FEEDBACK up twice", tabs (6, { up, up }), feedback, along (feedbackParameter, 0.5f, 0.02f), 2 },
        { "FEEDBACK Shift+right: a coarse step", tabs (6, { shiftRight }), feedback,
          along (feedbackParameter, 0.5f, 0.1f), 1 },
        { "FEEDBACK Page Up, Page Up, Page Down", tabs (6, { pageUp, pageUp, pageDown }), feedback,
          along (feedbackParameter, 0.5f, 0.1f), 3 },
        { "FEEDBACK End, End: the second changes nothing", tabs (6, { end, end }), feedback, 1.3f, 1 },
        { "FEEDBACK Home", tabs (6, { home }), feedback, 0.0f, 1 },
        { "TONE up, along its skewed travel", tabs (12, { up }), toneHz, along (toneParameter, 2000.0f, 0.01f), 1 },
        { "OUTPUT left", tabs (21, { left }), outputGainDb, along (outputParameter, 0.0f, -0.01f), 1 },
        { "DIVISION right: one choice", tabs (5, { right }), noteDivision,
          processor.getValueTreeState()
                  .getParameter (noteDivision)
                  ->convertFrom0to1 (processor.getValueTreeState().getParameter (noteDivision)->getDefaultValue()) +
              1.0f,
          1 },
        { "SYNC Space", tabs (4, { space }), syncEnabled, 0.0f, 1 },
        { "SYNC Space, Return", tabs (4, { space, returnKey }), syncEnabled, 1.0f, 2 },
        { "TONE switch Space", tabs (10, { space }), toneOn, 0.0f, 1 },
        { "FILTER right, right, left", tabs (11, { right, right, left }), filterType, 1.0f, 3 },
        { "FILTER left at the first type", tabs (11, { left }), filterType, 0.0f, 0 },
        { "MODE right", tabs (8, { right }), delayTimeMode, 1.0f, 1 },
        { "Shift+Tab twice wraps back to SYNC LOCK", { shiftTab, shiftTab, space }, multiTapSync, 0.0f, 1 },
    };

    const auto defaults = captureSettings();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
        processor.getEditHistory().clear(); // each case starts with undo and redo greyed
        editor->timerCallback();
        focusFirst();
        host.clear();

        for (const auto& k : c.keys)
            press (k);
        pumpMessages (20); // a list announces its change asynchronously

        EXPECT_NEAR (plain (c.parameterID), c.expected, 1.0e-5f * juce::jmax (1.0f, std::abs (c.expected)));
        const int index = indexOf (c.parameterID);
        EXPECT_EQ (host.begins[index], c.gestures);
        EXPECT_EQ (host.ends[index], c.gestures);
        EXPECT_EQ (host.totalGestures(), c.gestures) << "no other parameter moved";
        EXPECT_EQ (host.changesOutsideGestures, 0);
    }
}

TEST_F (EditorKeyboardTest, ZoomShortcutsWorkWhileAControlHasTheKeyboard)
{
    focusFirst();
    for (int i = 0; i < 6; ++i)
        press (tab); // FEEDBACK
    const auto before = plain (ParamIDs::feedback);
    EXPECT_TRUE (press (key ('=', juce::ModifierKeys::commandModifier)));
    EXPECT_EQ (editor->getZoom(), 1.25f);
    EXPECT_EQ (plain (ParamIDs::feedback), before);
    EXPECT_EQ (host.totalGestures(), 0);
}

TEST_F (EditorKeyboardTest, TheTimelineSelectsMovesAndRemovesTapsFromTheKeyboard)
{
    using Field = TapValueIds::Field;
    editor.reset();
    setParameter (ParamIDs::multiTapSync, 0.0f);
    auto writeTap = [&] (int number, float timeMs, float level)
    {
        processor.setTapValue (TapValueIds::make (number, Field::enabled), 1.0f);
        processor.setTapValue (TapValueIds::make (number, Field::timeMs), timeMs);
        processor.setTapValue (TapValueIds::make (number, Field::level), level);
    };
    for (int number = 1; number <= 8; ++number)
        processor.setTapValue (TapValueIds::make (number, Field::enabled), 0.0f);
    writeTap (2, 500.0f, 0.5f);
    writeTap (5, 1000.0f, 0.8f);
    SetUp();
    auto& timeline = editor->getTapEditor();

    editor->getTapEditor().getSyncLockButton().grabKeyboardFocus();
    press (tab);
    ASSERT_EQ (focused(), &timeline);
    EXPECT_EQ (timeline.getSelectedTap(), 1) << "the first enabled tap, tap 2";

    struct Step
    {
        const char* what;
        juce::KeyPress key;
        int selected; // 0-based
        int tapNumber;
        float timeMs, level;
        bool enabled;
    } const steps[] = {
        { "right", right, 1, 2, 510.0f, 0.5f, true },
        { "Shift+right", shiftRight, 1, 2, 610.0f, 0.5f, true },
        { "left", left, 1, 2, 600.0f, 0.5f, true },
        { "up", up, 1, 2, 600.0f, 0.52f, true },
        { "Shift+down", shiftDown, 1, 2, 600.0f, 0.42f, true },
        { "Tab selects the next tap", tab, 4, 5, 1000.0f, 0.8f, true },
        { "down", down, 4, 5, 1000.0f, 0.78f, true },
        { "Delete removes it and selects the one before", deleteKey, 1, 5, 1000.0f, 0.78f, false },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        EXPECT_TRUE (press (s.key));
        EXPECT_EQ (timeline.getSelectedTap(), s.selected);
        EXPECT_NEAR (tap (s.tapNumber, Field::timeMs), s.timeMs, 1.0e-3f);
        EXPECT_NEAR (tap (s.tapNumber, Field::level), s.level, 1.0e-4f);
        EXPECT_EQ (tap (s.tapNumber, Field::enabled) > 0.5f, s.enabled);
        EXPECT_EQ (timeline.getTapView (s.tapNumber - 1).enabled, s.enabled);
    }

    // Past the last tap, Tab leaves the timeline (and wraps to the first control).
    press (tab);
    EXPECT_EQ (focused(), first());
    EXPECT_EQ (timeline.getSelectedTap(), -1);

    // Taps are not parameters: the host hears of them through the state, not as gestures.
    EXPECT_EQ (host.totalGestures(), 0);
}
