#include "Controls/ControlKeys.h"

#include <cmath>

namespace
{
bool hasCommandOrAlt (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown();
}
} // namespace

void ControlKeys::attachTo (juce::Slider& knob)
{
    knob.setWantsKeyboardFocus (true);
    knob.setMouseClickGrabsKeyboardFocus (false);
    knob.addKeyListener (this);
}

void ControlKeys::attachTo (juce::Button& switchButton)
{
    switchButton.setWantsKeyboardFocus (true);
    switchButton.setMouseClickGrabsKeyboardFocus (false);
    switchButton.addKeyListener (this);
}

bool ControlKeys::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (auto* knob = dynamic_cast<juce::Slider*> (originatingComponent))
        return turnKnob (*knob, key);
    if (auto* switchButton = dynamic_cast<juce::Button*> (originatingComponent))
        return toggleSwitch (*switchButton, key);
    return false;
}

bool ControlKeys::turnKnob (juce::Slider& knob, const juce::KeyPress& key)
{
    if (hasCommandOrAlt (key) || !knob.isEnabled())
        return false;

    const bool shift = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    const auto range = knob.getRange();
    const double current = knob.getValue();
    double target = current;

    int direction = 0;
    double step = shift ? coarseStep : fineStep;
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        direction = 1;
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        direction = -1;
    else if (code == juce::KeyPress::pageUpKey)
        direction = 1, step = coarseStep;
    else if (code == juce::KeyPress::pageDownKey)
        direction = -1, step = coarseStep;
    else if (code == juce::KeyPress::homeKey)
        target = range.getStart();
    else if (code == juce::KeyPress::endKey)
        target = range.getEnd();
    else
        return false;

    if (direction != 0)
    {
        // Steps are taken along the knob's travel (the parameter's own skew), and are never smaller
        // than one step of a stepped parameter, which would otherwise round back to where it was.
        const double proportion = knob.valueToProportionOfLength (current);
        target = knob.proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion + direction * step));
        if (knob.getInterval() > 0.0 && std::abs (target - current) < knob.getInterval())
            target = current + direction * knob.getInterval();
    }
    target = range.clipValue (target);

    // Where the knob will settle: its range, on its own grid.
    const double interval = knob.getInterval();
    if (interval > 0.0)
        target = range.clipValue (range.getStart() + interval * std::round ((target - range.getStart()) / interval));

    if (target != current)
    {
        // The drag notification is what the parameter attachment turns into the host's gesture.
        const juce::Slider::ScopedDragNotification gesture (knob);
        knob.setValue (target, juce::sendNotificationSync);
    }
    return true;
}

bool ControlKeys::toggleSwitch (juce::Button& switchButton, const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown() || !switchButton.isEnabled())
        return false;
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    // As a click: the state flips and the click's listeners (the parameter attachment, which sends
    // the host one complete gesture, and any onClick) run at once.
    if (switchButton.getClickingTogglesState())
        switchButton.setToggleState (!switchButton.getToggleState(), juce::sendNotificationSync);
    else
        switchButton.triggerClick();
    return true;
}
