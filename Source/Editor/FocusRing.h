#pragma once

#include "Editor/ControlOutline.h"

// The accent-coloured ring around the control that has the keyboard focus. It shows when the focus
// arrived from the keyboard (Tab, Shift+Tab) and stays away when a mouse click moved it, so mouse
// users never see it. It repaints only where the ring was and where it goes.
class FocusRing : public ControlOutline, private juce::FocusChangeListener
{
public:
    // surface is the component the ring is drawn on; only controls inside it get a ring.
    explicit FocusRing (juce::Component& surface);
    ~FocusRing() override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool isShown (const juce::Component& control) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
