/*
 * Checks a stepped rotary knob ringed by text labels and bound to the note division parameter:
 * rounding values to steps, following and turning the parameter, the inner slider's place and the
 * label colours in a rendered image. Tests that need a control build their own processor first and
 * take the label texts from the parameter itself. Changes go in through setDivision or key presses
 * on the inner slider, and divisionIndex reads the outcome back from the parameter.
 */
#include "Controls/ControlTestSupport.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/LegendKnob.h"
#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ControlTestSupport;

namespace
{
juce::StringArray divisionNames (KestrovaAudioProcessor& processor)
{
    // A parameter that is missing or is not a choice makes the cast give null, and the caller then
    // gets an empty list.
    auto* choice =
        dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter (ParamIDs::noteDivision));
    return choice != nullptr ? choice->choices : juce::StringArray();
}

void setDivision (KestrovaAudioProcessor& processor, int index)
{
    auto* parameter = processor.getValueTreeState().getParameter (ParamIDs::noteDivision);
    // The index has to be normalised to 0..1 before it can be set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
}

int divisionIndex (KestrovaAudioProcessor& processor)
{
    return juce::roundToInt (processor.getValueTreeState().getRawParameterValue (ParamIDs::noteDivision)->load());
}

// Centre of legend box i of n on the 288-degree sweep, relative to the component's centre.
juce::Point<float> legendCentre (int i, int n)
{
    // Angles run clockwise from 12 o'clock, from 216 to 504 degrees. With n = 9 the boxes are 36
    // degrees apart, so i = 4 lands on 360 degrees, straight up at (0, -58). n must be at least 2,
    // since n - 1 is the divisor.
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    const float theta = start + (static_cast<float> (i) / static_cast<float> (n - 1)) * (end - start);
    return { 58.0f * std::sin (theta), -58.0f * std::cos (theta) };
}
} // namespace

TEST (LegendKnob, SelectedStepRoundsAndLimits)
{
    struct Case
    {
        double value;
        int steps;
        int expected;
    };
    // The half in 3.5 rounds up to 4, and results stay within 0..steps - 1, so 12 of 9 gives 8.
    // One step or none leaves only 0.
    const Case cases[] = {
        { 3.6, 9, 4 },  { 3.5, 9, 4 }, { 3.4, 9, 3 }, { -1.0, 9, 0 },
        { 12.0, 9, 8 }, { 0.0, 1, 0 }, { 5.0, 1, 0 }, { 2.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " of " + juce::String (c.steps));
        EXPECT_EQ (LegendKnob::stepForValue (c.value, c.steps), c.expected);
    }
}

TEST (LegendKnob, FollowsTheParameterAndTurnsItByKeyboard)
{
    KestrovaAudioProcessor processor;
    LegendKnob knob (processor.getValueTreeState(), ParamIDs::noteDivision, divisionNames (processor));
    knob.setBounds (0, 0, 172, 150);

    // Read before any change is made, so it also shows that a new knob picks up the parameter's
    // current value.
    EXPECT_EQ (knob.getSelectedStep(), 4); // "1/8", the default
    setDivision (processor, 7);
    EXPECT_EQ (knob.getSelectedStep(), 7);

    // The knob's value reads as the choice's text, the way a screen reader announces it.
    auto& slider = knob.getSlider();
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "1/2");
    EXPECT_EQ (slider.getTitle(), "Note Division");

    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (divisionIndex (processor), 8);
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey))); // already at the end
    EXPECT_EQ (divisionIndex (processor), 8);
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (divisionIndex (processor), 7);

    // The tooltip also reaches the knob in the middle, which covers most of the control.
    knob.setTooltip ("Note length");
    EXPECT_EQ (slider.getTooltip(), "Note length");
}

TEST (LegendKnob, KnobSitsCentredInTheComponent)
{
    KestrovaAudioProcessor processor;
    LegendKnob knob (processor.getValueTreeState(), ParamIDs::noteDivision, divisionNames (processor));
    knob.setBounds (0, 0, 173, 150); // odd width: the slider sits half a pixel left of the painted centre
    // Slider bounds are whole pixels: (173 - 70) / 2 = 51.5 becomes 51, while (150 - 70) / 2 is
    // exactly 40.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (51, 40, 70, 70));
}

TEST (LegendKnob, SnapshotHighlightsTheSelectedLegendInAccent)
{
    KestrovaAudioProcessor processor;
    // Declared before the knob so that it outlives it.
    KestrovaLookAndFeel lookAndFeel;
    const auto names = divisionNames (processor);
    LegendKnob knob (processor.getValueTreeState(), ParamIDs::noteDivision, names);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 172, 150);
    setDivision (processor, 2);

    const auto image = snapshot (knob);
    writeSnapshot (image, "LegendKnob");
    ASSERT_FALSE (isUniform (image));

    const juce::Point<float> centre (86.0f, 75.0f);
    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        // For i = 2 of 9 the angle is 288 degrees, which puts the box about 55 pixels left of and
        // 18 above the centre.
        const auto box = juce::Rectangle<float> (36.0f, 14.0f).withCentre (centre + legendCentre (i, names.size()));
        // Small antialiased letters seldom reach their full colour, so tolerance and opacity are
        // looser than the helper's defaults.
        const int accent = countPixelsNear (image, Palette::accent, box.toNearestInt(), 40, 0.25f);
        const int muted = countPixelsNear (image, Palette::muted, box.toNearestInt(), 40, 0.25f);
        if (i == 2)
        {
            EXPECT_GT (accent, 0);
            // Counting both colours catches a label that is drawn in one colour over the other.
            EXPECT_EQ (muted, 0);
        }
        else
        {
            EXPECT_EQ (accent, 0);
            EXPECT_GT (muted, 0);
        }
    }
    knob.setLookAndFeel (nullptr);
}
