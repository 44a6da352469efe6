#include "Editor/ControlOutline.h"

namespace
{
constexpr int knobRingDiameter = 58; // the 46-pixel dial with air round it
} // namespace

ControlOutline ControlOutline::of (juce::Component& surface, juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control); slider != nullptr && slider->isRotary())
    {
        auto dial = slider->getLocalBounds();
        if (slider->getTextBoxPosition() == juce::Slider::TextBoxBelow)
            dial.removeFromBottom (slider->getTextBoxHeight());
        const auto centre = surface.getLocalPoint (&control, dial.getCentre());
        return { juce::Rectangle<int> (knobRingDiameter, knobRingDiameter).withCentre (centre), true };
    }
    return { surface.getLocalArea (&control, control.getLocalBounds()), false };
}

void ControlOutline::draw (juce::Graphics& g, juce::Rectangle<int> overlayBounds, int margin, float thickness,
                           bool round, juce::Colour colour)
{
    const auto ring = overlayBounds.toFloat().reduced ((float)margin - thickness / 2.0f - 1.0f);
    g.setColour (colour);
    if (round)
        g.drawEllipse (ring, thickness);
    else
        g.drawRoundedRectangle (ring, 5.0f, thickness);
}
