#include "Editor/ControlOutline.h"

#include "Controls/Palette.h"

namespace
{
constexpr int knobRingDiameter = 58; // the 46-pixel dial with air round it
} // namespace

ControlOutline::ControlOutline (juce::Component& s, int m, float t) : surface (s), margin (m), thickness (t)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
}

ControlOutline::~ControlOutline() = default;

void ControlOutline::follow (juce::Component* control)
{
    target = control;
    update();
}

void ControlOutline::update()
{
    auto* control = target.getComponent();
    if (control == nullptr || !isShown (*control))
    {
        setVisible (false);
        return;
    }

    // The ring's own area in the surface's coordinates, before the margin.
    juce::Rectangle<int> area;
    round = false;
    if (auto* slider = dynamic_cast<juce::Slider*> (control); slider != nullptr && slider->isRotary())
    {
        auto dial = slider->getLocalBounds();
        if (slider->getTextBoxPosition() == juce::Slider::TextBoxBelow)
            dial.removeFromBottom (slider->getTextBoxHeight());
        const auto centre = surface.getLocalPoint (control, dial.getCentre());
        area = juce::Rectangle<int> (knobRingDiameter, knobRingDiameter).withCentre (centre);
        round = true;
    }
    else
    {
        area = surface.getLocalArea (control, control->getLocalBounds());
    }

    setBounds (area.expanded (margin));
    setVisible (true);
    repaint();
}

void ControlOutline::paint (juce::Graphics& g)
{
    const auto ring = getLocalBounds().toFloat().reduced ((float)margin - thickness / 2.0f - 1.0f);
    g.setColour (Palette::accent);
    if (round)
        g.drawEllipse (ring, thickness);
    else
        g.drawRoundedRectangle (ring, 5.0f, thickness);
}
