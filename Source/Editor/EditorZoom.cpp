#include "Editor/EditorZoom.h"

#include <cmath>

namespace EditorZoom
{
namespace
{
// Half a pixel of the widest window: zooms closer than this give the same window.
constexpr float tolerance = 0.5f / (designWidth * maximum);
} // namespace

float limit (float zoom)
{
    if (!std::isfinite (zoom))
        return 1.0f;
    return juce::jlimit (minimum, maximum, zoom);
}

float stepIn (float zoom)
{
    const auto current = limit (zoom);
    for (const auto step : steps)
        if (step > current + tolerance)
            return step;
    return maximum;
}

float stepOut (float zoom)
{
    const auto current = limit (zoom);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < current - tolerance)
            return *it;
    return minimum;
}

bool isStep (float zoom, float step)
{
    return std::abs (zoom - step) <= tolerance;
}

juce::String stepName (float step)
{
    return juce::String (juce::roundToInt (step * 100.0f)) + "%";
}

juce::Rectangle<int> windowBoundsFor (float zoom)
{
    const auto z = limit (zoom);
    return { 0, 0, juce::roundToInt (designWidth * z), juce::roundToInt (designHeight * z) };
}

float zoomForWindow (int width, int height)
{
    const auto byWidth = static_cast<float> (width) / static_cast<float> (designWidth);
    const auto byHeight = static_cast<float> (height) / static_cast<float> (designHeight);
    // A height rounded to whole pixels by an aspect-keeping resize may fall a fraction short of the
    // width's ratio; the width decides unless the height is clearly smaller.
    const auto zoom = byHeight + 1.0f / static_cast<float> (designHeight) < byWidth ? byHeight : byWidth;
    return limit (zoom);
}
} // namespace EditorZoom
