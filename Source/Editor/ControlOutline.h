#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An overlay that outlines one control of a surface in the accent colour, drawn over the surface
// rather than by every control: a circle round the dial for a rotary knob (the dial sits above its
// value box), a rounded frame round anything else. The focus ring and the MIDI learn outline are
// such overlays, so the two mark a control alike. It takes no clicks and is hidden while there is no
// control to outline or the control is not shown.
class ControlOutline : public juce::Component
{
public:
    ~ControlOutline() override;

    // The control outlined, or nullptr for none.
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    // Follows the control again (after a layout change moved, showed or hid it).
    void update();

    void paint (juce::Graphics&) override;

protected:
    // margin: the overlay's room round the ring; thickness: the ring's line.
    ControlOutline (juce::Component& surface, int margin, float thickness);

    // Outlines control from now on (nullptr: none).
    void follow (juce::Component* control);

    juce::Component& surface;

private:
    // Whether the control is to be outlined as it is now.
    virtual bool isShown (const juce::Component& control) const = 0;

    const int margin;
    const float thickness;
    juce::Component::SafePointer<juce::Component> target;
    bool round = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlOutline)
};
