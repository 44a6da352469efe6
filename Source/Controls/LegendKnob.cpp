/*
 * Draws a ring of ticks and legends around a stepped rotary slider and highlights the current
 * choice. The slider holds the only copy of the value: the attachment ties it to the parameter,
 * and its onValueChange repaints the ring. Painting rounds that value to a step and spreads the
 * legends between the slider's own start and end angles, so knob and ring agree.
 */
#include "Controls/LegendKnob.h"

#include "Controls/FontHelper.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"

#include <cmath>

namespace
{
// The slider's square reaches 35 pixels from the centre, so the ticks, which end at 34, lie within
// its mouse area.
constexpr int sliderSize = 70;
constexpr float knobSize = 46.0f;
constexpr float tickInner = 28.0f;
constexpr float tickOuter = 34.0f;
constexpr float legendRadius = 58.0f;
constexpr float legendWidth = 36.0f;
constexpr float legendHeight = 14.0f;
constexpr float legendFontHeight = 11.0f;
} // namespace

LegendKnob::LegendKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        juce::StringArray legendTexts) :
    legends (std::move (legendTexts)),
    slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    addAndMakeVisible (slider);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    slider.onValueChange = [this] { repaint(); };

    // Keyboard and screen-reader access go through the slider: arrow keys step one choice, and
    // its accessible value is the parameter's text for the choice. It is reached by keyboard
    // traversal; a click does not take the keyboard away from the host.
    slider.setWantsKeyboardFocus (true);
    slider.setMouseClickGrabsKeyboardFocus (false);
    if (auto* parameter = state.getParameter (parameterID))
        slider.setTitle (parameter->getName (64));
}

LegendKnob::~LegendKnob()
{
    // The attachment refers to the slider and must go before it.
    attachment.reset();
}

void LegendKnob::setTooltip (const juce::String& newTooltip)
{
    SettableTooltipClient::setTooltip (newTooltip);
    // The slider covers the middle of the ring, and hovering there asks the slider for its
    // tooltip, not this component.
    slider.setTooltip (newTooltip);
}

int LegendKnob::stepForValue (double value, int stepCount)
{
    const int last = juce::jmax (0, stepCount - 1);
    const auto rounded = std::round (value); // half away from zero
    // Written as a negation so that NaN, which fails the comparison, also gives 0. Both limits are
    // tested before the cast, because converting a double outside the range of int is undefined.
    // With four steps, 1.5 gives 2, 9 gives 3 and -1 gives 0.
    if (!(rounded > 0.0))
        return 0;
    if (rounded >= static_cast<double> (last))
        return last;
    return static_cast<int> (rounded);
}

int LegendKnob::getSelectedStep() const
{
    return stepForValue (slider.getValue(), legends.size());
}

void LegendKnob::resized()
{
    slider.setBounds ((getWidth() - sliderSize) / 2, (getHeight() - sliderSize) / 2, sliderSize, sliderSize);
}

void LegendKnob::paint (juce::Graphics& g)
{
    const float cx = static_cast<float> (getWidth()) * 0.5f;
    const float cy = static_cast<float> (getHeight()) * 0.5f;
    const auto start = static_cast<float> (slider.getRotaryParameters().startAngleRadians);
    const auto end = static_cast<float> (slider.getRotaryParameters().endAngleRadians);
    const int n = legends.size();
    const int selected = getSelectedStep();

    // Uses the rounded step, so the pointer rests on a tick: step 2 of five legends gives 2 / 4 =
    // 0.5. A single legend would divide by zero, hence the fixed 0.
    const float proportion = n >= 2 ? static_cast<float> (selected) / static_cast<float> (n - 1) : 0.0f;
    drawKnob (g, { cx - knobSize / 2.0f, cy - knobSize / 2.0f, knobSize, knobSize }, proportion, start, end);

    auto* look = findKestrovaLookAndFeel (*this);
    const auto regular = makeFont (look != nullptr ? look->regularTypeface : nullptr, legendFontHeight);
    const auto semiBold = makeFont (look != nullptr ? look->semiBoldTypeface : nullptr, legendFontHeight);
    g.setFont (regular);

    for (int i = 0; i < n; ++i)
    {
        const float theta =
            n <= 1 ? start : start + (static_cast<float> (i) / static_cast<float> (n - 1)) * (end - start);
        // Angles run clockwise from 12 o'clock and y grows downwards, hence plus sine and minus
        // cosine: at theta = pi / 2 the tick runs from cx + 28 to cx + 34, level with the centre.
        const float sinT = std::sin (theta);
        const float cosT = std::cos (theta);
        const bool isSelected = i == selected;

        g.setColour (isSelected ? Palette::accent : Palette::muted);
        g.drawLine (cx + tickInner * sinT, cy - tickInner * cosT, cx + tickOuter * sinT, cy - tickOuter * cosT,
                    isSelected ? 2.0f : 1.2f);

        const juce::Rectangle<float> legendBox (cx + legendRadius * sinT - legendWidth / 2.0f,
                                                cy - legendRadius * cosT - legendHeight / 2.0f, legendWidth,
                                                legendHeight);
        if (isSelected)
            g.setFont (semiBold);
        g.drawText (legends[i], legendBox, juce::Justification::centred, false);
        if (isSelected)
            g.setFont (regular);
    }
}

std::unique_ptr<juce::AccessibilityHandler> LegendKnob::createAccessibilityHandler()
{
    // The ring is decoration; assistive technology sees the inner knob, which carries the value,
    // the title and the tooltip.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}
