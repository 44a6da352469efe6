#include "Controls/ThrowButton.h"

#include "Controls/FontHelper.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"

ThrowButton::ThrowButton (juce::RangedAudioParameter& throwParameter) :
    juce::Button ("THROW"),
    attachment (throwParameter, [this] (float value) { setToggleState (value >= 0.5f, juce::dontSendNotification); })
{
    setButtonText ("THROW");
    setClickingTogglesState (false);
    attachment.sendInitialUpdate();
}

ThrowButton::~ThrowButton()
{
    // A window closed mid-press leaves the host no open gesture and no throw stuck on.
    if (pressed)
    {
        latched = false;
        release();
    }
}

void ThrowButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && !pressed)
        press (e.mods.isShiftDown());
}

void ThrowButton::mouseUp (const juce::MouseEvent&)
{
    if (pressed && !pressedByKey)
        release();
}

bool ThrowButton::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return false;

    // The key's auto-repeat arrives as more presses: the throw is already held.
    if (!pressed)
    {
        press (mods.isShiftDown());
        pressedByKey = pressed;
    }
    return true;
}

bool ThrowButton::keyStateChanged (bool keyWentDown)
{
    // Any key going up calls this; only Space's own release lets the throw go.
    if (keyWentDown || !pressedByKey || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        return false;
    release();
    return true;
}

void ThrowButton::focusLost (juce::Component::FocusChangeType cause)
{
    // Space's release would now go elsewhere.
    if (pressedByKey)
        release();
    juce::Button::focusLost (cause);
}

void ThrowButton::clicked()
{
    // Only a screen reader's press or a click from code comes here (the mouse and the keys are
    // handled above): without a release to follow, it flips the throw as a latch.
    const bool on = !getToggleState();
    latched = on;
    attachment.setValueAsCompleteGesture (on ? 1.0f : 0.0f);
}

void ThrowButton::press (bool latch)
{
    if (!isEnabled())
        return;
    // A press while latched ends the latch; it then throws for as long as it is held.
    latched = latch && !latched;
    pressed = true;
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (1.0f);
}

void ThrowButton::release()
{
    pressed = false;
    pressedByKey = false;
    if (!latched)
        attachment.setValueAsPartOfGesture (0.0f);
    attachment.endGesture();
}

void ThrowButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto on = getToggleState();
    const auto area = getLocalBounds().toFloat().reduced (1.5f);
    const float corner = area.getHeight() / 2.0f;

    g.setColour (on ? Palette::accent : Palette::knobCap);
    g.fillRoundedRectangle (area, corner);
    g.setColour (on ? Palette::accent : Palette::outline);
    g.drawRoundedRectangle (area, corner, 1.5f);
    if (highlighted && !on)
    {
        g.setColour (Palette::white.withAlpha (0.08f));
        g.fillRoundedRectangle (area, corner);
    }

    if (auto* lf = findKestrovaLookAndFeel (*this))
        g.setFont (makeFont (lf->semiBoldTypeface, 20.0f, 0.08f));
    g.setColour (on ? Palette::ink : Palette::accent);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
