// THROW played as a dub engineer plays it, and right-clicks on the controls, read as the host sees
// the parameters: values and gesture brackets.

#include "Controls/ControlTestSupport.h"
#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace EditorTestSupport;

namespace
{
// Gesture brackets and value changes of every parameter, as a host records them.
struct Gestures : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes[(size_t)index];
        if (open[(size_t)index] == 0)
            ++changesOutsideGestures;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[(size_t)index];
        ++open[(size_t)index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[(size_t)index];
        --open[(size_t)index];
    }

    int total (const std::vector<int>& counts) const
    {
        int sum = 0;
        for (auto n : counts)
            sum += n;
        return sum;
    }

    std::vector<int> changes = std::vector<int> (64), begins = std::vector<int> (64), ends = std::vector<int> (64),
                     open = std::vector<int> (64);
    int changesOutsideGestures = 0;
};

juce::MouseEvent mouse (juce::Component& component, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}

const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys shiftLeft{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys right{ juce::ModifierKeys::rightButtonModifier };
const juce::KeyPress space (juce::KeyPress::spaceKey, {}, ' ');
const juce::KeyPress shiftSpace (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ');

struct EditorThrowTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();
    ThrowButton& button = editor->getThrowButton();
    Gestures host;
    const int throwIndex = processor.getValueTreeState().getParameter (ParamIDs::throwOn)->getParameterIndex();

    EditorThrowTest() { processor.addListener (&host); }
    ~EditorThrowTest() override { processor.removeListener (&host); }

    bool thrown() { return processor.getValueTreeState().getRawParameterValue (ParamIDs::throwOn)->load() >= 0.5f; }
};

enum class Step
{
    press,
    shiftPress,
    release,
    spaceDown,
    shiftSpaceDown,
    spaceRepeat,
    spaceUp,
    loseFocus,
};
} // namespace

TEST_F (EditorThrowTest, ThrowsWhileHeldLatchesWithShiftAndHoldsOnSpace)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<Step, bool>> steps; // each step, then whether the throw is on
    } const cases[] = {
        { "a mouse press holds it", { { Step::press, true }, { Step::release, false } } },
        { "Shift latches it until the next press, which lets go at its release",
          { { Step::shiftPress, true },
            { Step::release, true },
            { Step::press, true },
            { Step::release, false },
            { Step::press, true },
            { Step::release, false } } },
        { "a Shift press while latched also ends the latch",
          { { Step::shiftPress, true },
            { Step::release, true },
            { Step::shiftPress, true },
            { Step::release, false } } },
        { "Space holds it through the key's repeats",
          { { Step::spaceDown, true },
            { Step::spaceRepeat, true },
            { Step::spaceRepeat, true },
            { Step::spaceUp, false } } },
        { "Shift+Space latches",
          { { Step::shiftSpaceDown, true },
            { Step::spaceUp, true },
            { Step::press, true },
            { Step::release, false } } },
        { "losing the focus with Space down lets go", { { Step::spaceDown, true }, { Step::loseFocus, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host = Gestures();
        int presses = 0;
        for (const auto& [step, on] : c.steps)
        {
            const bool opensAPress = step == Step::press || step == Step::shiftPress || step == Step::spaceDown ||
                                     step == Step::shiftSpaceDown;
            presses += opensAPress ? 1 : 0;
            switch (step)
            {
                case Step::press: button.mouseDown (mouse (button, left)); break;
                case Step::shiftPress: button.mouseDown (mouse (button, shiftLeft)); break;
                case Step::release: button.mouseUp (mouse (button, {})); break;
                case Step::spaceDown:
                case Step::spaceRepeat: EXPECT_TRUE (button.keyPressed (space)); break;
                case Step::shiftSpaceDown: EXPECT_TRUE (button.keyPressed (shiftSpace)); break;
                case Step::spaceUp: EXPECT_TRUE (button.keyStateChanged (false)); break;
                case Step::loseFocus: button.focusLost (juce::Component::focusChangedDirectly); break;
            }
            EXPECT_EQ (thrown(), on);
            EXPECT_EQ (button.getToggleState(), on) << "the button shows the parameter";
        }
        // One gesture per press, each closed at its release, and no value outside one.
        EXPECT_EQ (host.begins[(size_t)throwIndex], presses);
        EXPECT_EQ (host.ends[(size_t)throwIndex], presses);
        EXPECT_EQ (host.changesOutsideGestures, 0);
        EXPECT_EQ (host.total (host.begins), presses) << "no other parameter moves";
    }

    // Other keys are not THROW's, with or without a command modifier.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, ' ')));
    EXPECT_FALSE (thrown());
}

TEST_F (EditorThrowTest, ClosingTheWindowMidThrowLetsGoAndClosesTheGesture)
{
    button.mouseDown (mouse (button, left));
    ASSERT_TRUE (thrown());
    editor.reset();
    EXPECT_FALSE (thrown());
    EXPECT_EQ (host.begins[(size_t)throwIndex], 1);
    EXPECT_EQ (host.ends[(size_t)throwIndex], 1);
}

TEST_F (EditorThrowTest, TheButtonLightsWhileTheThrowIsOnWhoeverSetIt)
{
    const auto accentPixels = [&]
    {
        const auto image = ControlTestSupport::snapshot (button);
        return ControlTestSupport::countPixelsNear (image, Palette::accent, image.getBounds(), 10);
    };
    const auto off = accentPixels();
    setParameter (ParamIDs::throwOn, 1.0f); // automation, MIDI or a preset
    EXPECT_TRUE (button.getToggleState());
    EXPECT_GT (accentPixels(), off + button.getWidth() * button.getHeight() / 2);
}

// Windows on the desktop that take clicks: a menu, not the shadow windows some systems give it.
static int windowsTakingClicks()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        bool self = false, children = false;
        desktop.getComponent (i)->getInterceptsMouseClicks (self, children);
        count += self || children ? 1 : 0;
    }
    return count;
}

TEST_F (EditorThrowTest, ARightClickOnAControlOpensOnlyItsMenuAndMovesNothing)
{
    // The menus are windows of their own.
    if (!prepareDisplay())
    {
        if (std::getenv ("KESTROVA_REQUIRE_DISPLAY") != nullptr)
            FAIL() << "no display, though this run was given one";
        GTEST_SKIP() << "needs a display";
    }
    juce::PopupMenu::dismissAllActiveMenus();
    const auto settings = captureSettings();

    for (const auto* id : { ParamIDs::feedback, ParamIDs::pingPong, ParamIDs::delayTimeMode, ParamIDs::noteDivision,
                            ParamIDs::filterType, ParamIDs::toneOn, ParamIDs::multiTapSync, ParamIDs::throwOn })
    {
        SCOPED_TRACE (id);
        auto* control = editor->findLearnableControl (id);
        ASSERT_NE (control, nullptr);
        const int windowsBefore = windowsTakingClicks();

        control->mouseDown (mouse (*control, right));
        control->mouseDrag (mouse (*control, right));
        control->mouseUp (mouse (*control, {}));
        pumpMessages (20);

        EXPECT_EQ (windowsTakingClicks(), windowsBefore + 1) << "one menu, the control's";
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (20);
    }

    EXPECT_EQ (captureSettings(), settings);
    EXPECT_EQ (host.total (host.begins), 0) << "a right-click is no gesture";

    // The background keeps its own menu.
    const int windowsBefore = windowsTakingClicks();
    editor->mouseDown (mouse (*editor, right));
    pumpMessages (20);
    EXPECT_EQ (windowsTakingClicks(), windowsBefore + 1);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (20);
}
