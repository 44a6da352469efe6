#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The accent-coloured ring around the control that has the keyboard focus, drawn over the design
// surface by one overlay instead of by every control. It shows when the focus arrived from the
// keyboard (Tab, Shift+Tab) and stays away when a mouse click moved it, so mouse users never see
// it. Knobs get a circle round the dial, every other control a rounded frame.
//
// It takes no clicks and repaints only where the ring was and where it goes.
class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    // surface is the component the ring is drawn on; only controls inside it get a ring.
    explicit FocusRing (juce::Component& surface);
    ~FocusRing() override;

    // Follows the focused control again (after a layout change moved it).
    void update();

    // The control the ring is drawn round, or nothing while it is hidden.
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    void paint (juce::Graphics&) override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component& surface;
    juce::Component::SafePointer<juce::Component> target;
    bool knobShape = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
