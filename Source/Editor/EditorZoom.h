#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's zoom: the window is laid out at its design size and drawn scaled as a whole, so
// every zoom shows the same picture, only sharper or smaller. A host's or the desktop's own scale
// factor applies on top of it.
namespace EditorZoom
{
inline constexpr int designWidth = 1084;
inline constexpr int designHeight = 744;

inline constexpr float minimum = 0.75f;
inline constexpr float maximum = 2.0f;

// The zooms offered in the menu and reached by the zoom-in and zoom-out keys.
inline constexpr std::array<float, 6> steps{ 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

// zoom limited to minimum..maximum; anything that is not a finite number is 100 %.
float limit (float zoom);

// The next step above (below) zoom; at the end of the range, the end itself. A zoom between two
// steps (left by the resize corner) goes to the neighbouring step in that direction.
float stepIn (float zoom);
float stepOut (float zoom);

// True when zoom is the step (within a rounding error of the window size).
bool isStep (float zoom, float step);

// "75%", "100%", ... for the menu.
juce::String stepName (float step);

// The window size at zoom (rounded to whole pixels; exact for every step).
juce::Rectangle<int> windowBoundsFor (float zoom);

// The zoom at which the design fits a window of this size (the smaller of the two ratios),
// limited to the zoom range.
float zoomForWindow (int width, int height);
} // namespace EditorZoom
