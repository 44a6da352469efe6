#include "Editor/FocusRing.h"

FocusRing::FocusRing (juce::Component& s) : ControlOutline (s, 4, 2.0f)
{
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
    follow (byKeyboard && inside ? focused : nullptr);
}

bool FocusRing::isShown (const juce::Component& control) const
{
    return control.isShowing() && surface.isParentOf (&control);
}
