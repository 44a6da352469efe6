/*
 * Divides the component's area into header, plot and footer, and tests which part a point falls
 * on.
 */
#include "Controls/TapTimelineGeometry.h"

namespace
{
bool contains (juce::Rectangle<float> box, juce::Point<float> p) noexcept
{
    // Left and top edges count as inside, right and bottom ones do not, so an empty box contains
    // no point.
    return p.x >= box.getX() && p.x < box.getRight() && p.y >= box.getY() && p.y < box.getBottom();
}
} // namespace

TapTimelineGeometry TapTimelineGeometry::forSize (int w, int h)
{
    TapTimelineGeometry geometry;
    geometry.width = static_cast<float> (w);
    geometry.height = static_cast<float> (h);
    geometry.plotWidth = static_cast<float> (juce::jmax (0, w - 28));

    // Header, then footer, take their height first and the plot gets the rest, never below zero.
    // Height 216 gives a plot from 36 to 188; height 30 leaves none.
    const int e = juce::jmax (0, h - 16);
    const int header = juce::jmin (e, 28);
    const int e2 = e - header;
    const int footer = juce::jmin (e2, 20);
    geometry.plotTop = static_cast<float> (8 + header);
    geometry.plotHeight = static_cast<float> (e2 - footer);
    geometry.plotBottom = geometry.plotTop + geometry.plotHeight;
    return geometry;
}

bool TapTimelineGeometry::isInPlot (juce::Point<float> p) const noexcept
{
    return contains (plotArea(), p);
}

bool TapTimelineGeometry::isOnTrash (juce::Point<float> p) const noexcept
{
    return contains (trashBox(), p);
}

bool TapTimelineGeometry::isOnDice (juce::Point<float> p) const noexcept
{
    return contains (diceBox(), p);
}
