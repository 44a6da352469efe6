#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

// A control whose right-click (Ctrl+click on a Mac) opens its context menu and does nothing else.
// Left alone, a framework slider would take the right button for a drag (a gesture for the host)
// and a button would toggle when it is released; here the whole press, from down to up, is kept
// from the control, and onContextClick runs at the press.
//
// Base is any component whose mouse handlers are virtual (juce::Slider, juce::ToggleButton,
// juce::ComboBox, the plug-in's own controls); its constructors are inherited.
template <typename Base> class ContextClickable : public Base
{
public:
    using Base::Base;

    // Runs on the press of a popup-menu click; nothing set: the click is still kept from the control.
    std::function<void()> onContextClick;

    void mouseDown (const juce::MouseEvent& e) override
    {
        contextPress = e.mods.isPopupMenu();
        if (!contextPress)
        {
            Base::mouseDown (e);
            return;
        }
        if (onContextClick)
            onContextClick();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (!contextPress)
            Base::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (std::exchange (contextPress, false))
            return;
        Base::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            Base::mouseDoubleClick (e);
    }

private:
    bool contextPress = false;
};
