#pragma once

#include "Editor/ControlOutline.h"

// The outline round the control that waits for a MIDI controller or note to learn, shaped as the
// focus ring, only heavier, so the two can be told apart when they meet. It is hidden while its
// control is (a reverb engine's control while the other engine is selected).
class LearnOutline : public ControlOutline
{
public:
    // surface is the component the outline is drawn on; only controls inside it get one.
    explicit LearnOutline (juce::Component& surface) : ControlOutline (surface, margin, thickness) {}

    // The control to outline, or nullptr for none.
    void setTarget (juce::Component* control) { follow (control); }

    static constexpr int margin = 5;
    static constexpr float thickness = 3.0f;

private:
    bool isShown (const juce::Component& control) const override;
};
