/*
 * Follows the application-wide keyboard focus and frames the focused control on the surface it was
 * given. globalFocusChanged() decides whether the control gets a ring and stores it in target;
 * update() turns target into bounds and a shape, and paint() draws that shape. update() works from
 * the stored target, so it can be called on its own after a layout change.
 */
#include "Editor/FocusRing.h"

#include "Controls/Palette.h"

namespace
{
constexpr int margin = 4;
constexpr float thickness = 2.0f;
constexpr int knobRingDiameter = 58; // the 46-pixel dial with air round it
} // namespace

FocusRing::FocusRing (juce::Component& s) : surface (s)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    // The Desktop outlives the ring and would go on calling a deleted listener.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    // A focus that a click moved needs no marking: the user is looking at what they clicked.
    const bool byKeyboard = !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    const bool inside = focused != nullptr && focused != &surface && surface.isParentOf (focused);
    target = byKeyboard && inside ? focused : nullptr;
    update();
}

void FocusRing::update()
{
    auto* control = target.getComponent();
    if (control == nullptr || !control->isShowing() || !surface.isParentOf (control))
    {
        // target is kept, so a later call brings the ring back once the control is showing again.
        setVisible (false);
        return;
    }

    auto area = surface.getLocalArea (control, control->getLocalBounds());
    knobShape = false;
    if (auto* slider = dynamic_cast<juce::Slider*> (control); slider != nullptr && slider->isRotary())
    {
        // The dial sits in the middle of the slider above its value box.
        auto dial = slider->getLocalBounds();
        if (slider->getTextBoxPosition() == juce::Slider::TextBoxBelow)
            dial.removeFromBottom (slider->getTextBoxHeight());
        const auto centre = surface.getLocalPoint (control, dial.getCentre());
        area = juce::Rectangle<int> (knobRingDiameter, knobRingDiameter).withCentre (centre);
        knobShape = true;
    }

    setBounds (area.expanded (margin));
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    // With margin 4 and thickness 2 this insets by 4 - 1 - 1 = 2 pixels. The stroke then covers 1
    // to 3 pixels from the overlay's edge, which leaves one pixel free towards the edge and one
    // towards the control.
    const auto ring = getLocalBounds().toFloat().reduced (margin - thickness / 2.0f - 1.0f);
    g.setColour (Palette::accent);
    if (knobShape)
        g.drawEllipse (ring, thickness);
    else
        g.drawRoundedRectangle (ring, 5.0f, thickness);
}
