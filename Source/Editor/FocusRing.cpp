#include "Editor/FocusRing.h"

#include "Controls/Palette.h"
#include "Editor/ControlOutline.h"

namespace
{
constexpr int margin = 4;
constexpr float thickness = 2.0f;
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
        setVisible (false);
        return;
    }

    const auto outline = ControlOutline::of (surface, *control);
    knobShape = outline.round;
    setBounds (outline.area.expanded (margin));
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    ControlOutline::draw (g, getLocalBounds(), margin, thickness, knobShape, Palette::accent);
}
