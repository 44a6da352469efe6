/*
 * Exercises the four-way filter selector against a real processor: slot geometry, mouse and
 * keyboard input, painting and repaint requests. The fixture builds the processor first, because
 * the selector is bound to its value tree state, and lays the control out at 200 x 42 pixels.
 * Tests move the parameter through setFilter or through the control's own event handlers, then
 * compare filterIndex, read from the parameter, with the selection the control reports.
 */
#include "Controls/ControlTestSupport.h"
#include "Controls/FilterTypeSelector.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

using namespace ControlTestSupport;

namespace
{
const juce::StringArray filterNames{ "Low Pass", "High Pass", "Band Pass", "Notch" };

int filterIndex (KestrovaAudioProcessor& processor)
{
    // The raw value is in the parameter's own range rather than 0..1, so rounding it gives the
    // index directly.
    return juce::roundToInt (processor.getValueTreeState().getRawParameterValue (ParamIDs::filterType)->load());
}

void setFilter (KestrovaAudioProcessor& processor, int index)
{
    auto* parameter = processor.getValueTreeState().getParameter (ParamIDs::filterType);
    // setValueNotifyingHost expects a normalised value, hence the conversion. It also notifies
    // listeners, which a silent write would not.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
}

struct FilterSelectorTest : ::testing::Test
{
    KestrovaAudioProcessor processor;
    // Declared after the processor so that it is destroyed first, while the state it was built on
    // still exists.
    FilterTypeSelector selector{ processor.getValueTreeState(), ParamIDs::filterType, filterNames };

    FilterSelectorTest() { selector.setBounds (0, 0, 200, 42); }
};
} // namespace

TEST_F (FilterSelectorTest, SlotsAndSegmentsAt200PixelsWide)
{
    // Four 47-pixel slots and three 4-pixel gaps fill the width (4 * 47 + 3 * 4 = 200), so slot i
    // starts at i * 51. A segment is its slot shrunk by 2 pixels on every side.
    const float slotX[] = { 0.0f, 51.0f, 102.0f, 153.0f };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (selector.getSlotBounds (i), juce::Rectangle<float> (slotX[i], 0.0f, 47.0f, 42.0f));
        EXPECT_EQ (selector.getSegmentBounds (i), juce::Rectangle<float> (slotX[i] + 2.0f, 2.0f, 43.0f, 38.0f));
    }
}

TEST_F (FilterSelectorTest, ClicksPickTheSlotUnderThePointerAndGapsDoNothing)
{
    struct Case
    {
        float x, y;
        int expected; // -1: the choice stays as it was
    };
    // Slots include their left and top edges but not the right and bottom ones: x = 46.9 is still
    // slot 0, x = 47 is already gap. The last two rows lie below and above the control.
    const Case cases[] = {
        { 0.0f, 0.0f, 0 },   { 46.9f, 41.9f, 0 },   { 47.0f, 20.0f, -1 }, { 49.0f, 20.0f, -1 },  { 51.0f, 20.0f, 1 },
        { 120.0f, 5.0f, 2 }, { 150.0f, 20.0f, -1 }, { 199.9f, 20.0f, 3 }, { 100.0f, 42.0f, -1 }, { 100.0f, -1.0f, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        const int before = c.expected == 0 ? 3 : (c.expected < 0 ? 2 : 0); // somewhere else than the target
        setFilter (processor, before);
        selector.mouseDown (mouseAt (selector, c.x, c.y));
        EXPECT_EQ (filterIndex (processor), c.expected < 0 ? before : c.expected);
        EXPECT_EQ (selector.getSelectedIndex(), filterIndex (processor));
    }
}

TEST_F (FilterSelectorTest, FollowsTheParameterAndStepsByKeyboard)
{
    setFilter (processor, 3); // automation or a preset
    EXPECT_EQ (selector.getSelectedIndex(), 3);

    struct Case
    {
        int key;
        int expected;
    };
    // The rows run in sequence, each starting where the previous one ended, so their order
    // matters. There is no wrapping: right at 3 stays at 3 and down at 0 stays at 0, yet the key
    // still counts as handled.
    const Case cases[] = {
        { juce::KeyPress::rightKey, 3 }, { juce::KeyPress::leftKey, 2 }, { juce::KeyPress::homeKey, 0 },
        { juce::KeyPress::downKey, 0 },  { juce::KeyPress::upKey, 1 },   { juce::KeyPress::endKey, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_TRUE (selector.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (filterIndex (processor), c.expected);
    }
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))); // left to the host
    EXPECT_EQ (selector.getTitle(), "Filter Type");
}

TEST (FilterSelector, OneChoiceSpansTheWidthAndNoChoiceIgnoresClicks)
{
    KestrovaAudioProcessor processor;
    FilterTypeSelector single (processor.getValueTreeState(), ParamIDs::filterType, { "Only" });
    single.setBounds (0, 0, 200, 42);
    EXPECT_EQ (single.getSlotBounds (0), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 42.0f));

    // Without names there is no slot to hit or step to, so index 2 must survive both the click and
    // the Home key.
    FilterTypeSelector empty (processor.getValueTreeState(), ParamIDs::filterType, {});
    empty.setBounds (0, 0, 200, 42);
    setFilter (processor, 2);
    empty.mouseDown (mouseAt (empty, 10.0f, 10.0f));
    EXPECT_FALSE (empty.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (filterIndex (processor), 2);
    EXPECT_TRUE (isUniform (snapshot (empty))); // nothing drawn
}

TEST_F (FilterSelectorTest, SnapshotFillsOnlyTheSelectedSegmentInAccent)
{
    KestrovaLookAndFeel lookAndFeel;
    selector.setLookAndFeel (&lookAndFeel);
    setFilter (processor, 2);

    const auto image = snapshot (selector);
    writeSnapshot (image, "FilterTypeSelector");
    ASSERT_FALSE (isUniform (image));

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto segment = selector.getSegmentBounds (i).toNearestInt();
        // Exact comparison needs a fully filled pixel, with no glyph or soft edge on it, hence a
        // point near the corner but 5 pixels in.
        const auto corner = image.getPixelAt (segment.getX() + 5, segment.getY() + 5);
        EXPECT_EQ (corner == Palette::accent, i == 2);
        // Every segment shows its glyph: ink on the selected one, sky on the others.
        EXPECT_GT (countPixelsNear (image, i == 2 ? Palette::ink : Palette::sky, segment, 24, 0.5f), 0);
    }
    // The fixture's selector outlives this local look-and-feel, so it is detached before the test
    // returns.
    selector.setLookAndFeel (nullptr);
}

TEST_F (FilterSelectorTest, RepaintsWhenTheParameterChangesFromAnywhere)
{
    // The selector gets no mouse or key event here, so a request can only come from its following
    // the parameter.
    auto& repaints = RepaintCounter::attachTo (selector);
    setFilter (processor, 1); // automation, a preset, undo
    EXPECT_GT (repaints.requests, 0);
}
