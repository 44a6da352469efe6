#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's named colours, all fully opaque. Every piece of the plug-in's own drawing takes its
// colours from here, so the look can be tuned in one place.
namespace Palette
{
inline const juce::Colour band{ 0xff151310 };       // darker band behind the sections
inline const juce::Colour ink{ 0xff1a1712 };        // header strip, text boxes, glyph on a selected segment
inline const juce::Colour background{ 0xff201d18 }; // window and combo box background
inline const juce::Colour knobCap{ 0xff2b2820 };    // centre disc of every knob
inline const juce::Colour panel{ 0xff34312a };      // section panels, menus, tap timeline background
inline const juce::Colour track{ 0xff4a463c };      // knob track, switch track when off, grid lines
inline const juce::Colour outline{ 0xff6b5f4e };    // combo box outline
inline const juce::Colour muted{ 0xff7a7264 };      // secondary text and icons
inline const juce::Colour thumbOff{ 0xff8a8375 };   // switch thumb when off
inline const juce::Colour sky{ 0xff8fc6e8 };        // captions, knob pointer, glyphs, right-panned taps
inline const juce::Colour accent{ 0xffe8a687 };     // values, selections, titles, left-panned taps
inline const juce::Colour cream{ 0xffefe9df };      // main text
inline const juce::Colour white{ 0xffffffff };      // switch thumb when on, hover overlay, flash dot
} // namespace Palette
