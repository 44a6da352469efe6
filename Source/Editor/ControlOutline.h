#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where a ring or frame drawn round a control goes, in the coordinates of the surface it is drawn
// on: a circle round the dial for a rotary knob (the dial sits above its value box), a rounded
// frame round anything else. The focus ring and the MIDI learn outline share it, so the two mark a
// control alike.
struct ControlOutline
{
    // The area of the ring itself, before any margin.
    juce::Rectangle<int> area;
    bool round = false;

    static ControlOutline of (juce::Component& surface, juce::Component& control);

    // Draws the outline of an overlay whose bounds are area expanded by margin, in colour.
    static void draw (juce::Graphics& g, juce::Rectangle<int> overlayBounds, int margin, float thickness, bool round,
                      juce::Colour colour);
};
