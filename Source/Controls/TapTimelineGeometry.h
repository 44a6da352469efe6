#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit in the tap timeline: the plot area (time 0..1500 ms across, level 0..1 up),
// the header icons and the SYNC LOCK switch, all computed from the component's size. Shared by
// painting and hit-testing so the two never disagree.
struct TapTimelineGeometry
{
    static constexpr float maxTimeMs = 1500.0f;
    static constexpr float plotLeft = 14.0f;

    float width = 0.0f;
    float height = 0.0f;
    float plotWidth = 0.0f; // max(0, W - 28)
    float plotTop = 0.0f;   // 36 for heights of 64 and more
    float plotHeight = 0.0f;
    float plotBottom = 0.0f; // H - 28 for heights of 64 and more

    static TapTimelineGeometry forSize (int width, int height);

    float xForTime (float timeMs) const noexcept { return plotLeft + (timeMs / maxTimeMs) * plotWidth; }
    float yForLevel (float level) const noexcept { return plotBottom - level * plotHeight; }

    // True when drags and clicks can be mapped back to times and levels (a plot of zero width or
    // height would divide by zero).
    bool hasPlotArea() const noexcept { return plotWidth > 0.0f && plotHeight > 0.0f; }

    // Hit boxes include their left and top edges and exclude their right and bottom edges.
    bool isInPlot (juce::Point<float> p) const noexcept;
    bool isOnTrash (juce::Point<float> p) const noexcept;
    bool isOnDice (juce::Point<float> p) const noexcept;

    juce::Rectangle<float> plotArea() const noexcept { return { plotLeft, plotTop, plotWidth, plotHeight }; }
    juce::Rectangle<float> trashBox() const noexcept { return { width - 33.0f, 5.0f, 22.0f, 22.0f }; }
    juce::Rectangle<float> diceBox() const noexcept { return { width - 65.0f, 5.0f, 22.0f, 22.0f }; }
    juce::Rectangle<int> syncLockBounds() const noexcept { return { juce::roundToInt (width - 105.0f), 8, 30, 16 }; }
};
