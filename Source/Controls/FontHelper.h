#pragma once

#include <juce_graphics/juce_graphics.h>

// Builds a font from one of the look and feel's typefaces: the given height (ascent plus descent,
// in pixels) and an extra kerning factor (a proportion of the height added between letters).
// Every font of the plug-in's own drawing is built through here, at the moment it is used.
//
// A null typeface (a component drawn without the plug-in's look and feel) falls back to the
// framework's default sans-serif face at the same height, so drawing never fails.
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float extraKerningFactor = 0.0f);
