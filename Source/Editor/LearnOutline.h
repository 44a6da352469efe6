#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The outline in the accent colour round the control that waits for a MIDI controller or note to
// learn, drawn over the design surface by one overlay (as the focus ring is) and shaped as the
// focus ring, only heavier, so the two can be told apart when they meet. It takes no clicks and is
// hidden while its control is (a reverb engine's control while the other engine is selected).
class LearnOutline : public juce::Component
{
public:
    // surface is the component the outline is drawn on; only controls inside it get one.
    explicit LearnOutline (juce::Component& surface);
    ~LearnOutline() override;

    // The control to outline, or nullptr for none.
    void setTarget (juce::Component* control);
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    // Follows the control again (after a layout change moved, showed or hid it).
    void update();

    void paint (juce::Graphics&) override;

    static constexpr int margin = 5;
    static constexpr float thickness = 3.0f;

private:
    juce::Component& surface;
    juce::Component::SafePointer<juce::Component> target;
    bool round = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnOutline)
};
