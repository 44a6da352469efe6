#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard for the plug-in's knobs and switches, once Tab has brought the focus to them.
//
// Knobs: the arrow keys turn by a fine step (1 % of the parameter's travel, at least one of its
// steps), with Shift and with Page Up / Page Down by a coarse step (10 %); Home and End go to the
// minimum and the maximum. Switches: Space and Return toggle.
//
// Each change is one complete gesture for the host (begin, value, end), as a mouse drag is; a key
// that changes nothing (a knob already at its end) sends nothing. Keys with Ctrl, Cmd or Alt are
// left alone, so the editor's shortcuts and the host's still work with a control focused.
class ControlKeys : public juce::KeyListener
{
public:
    static constexpr double fineStep = 0.01;
    static constexpr double coarseStep = 0.1;

    // Lets Tab reach the control and gives it these keys. A click on it still does not take the
    // keyboard from the host.
    void attachTo (juce::Slider& knob);
    void attachTo (juce::Button& switchButton);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    static bool turnKnob (juce::Slider& knob, const juce::KeyPress& key);
    static bool toggleSwitch (juce::Button& switchButton, const juce::KeyPress& key);
};
