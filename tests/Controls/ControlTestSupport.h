#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Helpers shared by the control tests: synthesized mouse events, pixel inspection and the PNG
// snapshots written for people to look at.
namespace ControlTestSupport
{
// A mouse event at (x, y) in the component's own coordinates, with the left button down.
juce::MouseEvent mouseAt (juce::Component& component, float x, float y, bool shiftDown = false);

// Renders the component with createComponentSnapshot (transparent where it draws nothing).
juce::Image snapshot (juce::Component& component);

// Writes the image over the window's panel colour to <build folder>/control-snapshots/<name>.png,
// where the build folder is $KESTROVA_BUILD_DIR (set by ctest) or else the current directory.
juce::File writeSnapshot (const juce::Image& image, const juce::String& name);

// Number of pixels in area that are at least minAlpha opaque and within tolerance (per channel,
// 0..255) of colour in red, green and blue.
int countPixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 24,
                     float minAlpha = 0.5f);

// The smallest rectangle holding every pixel near colour (as countPixelsNear), empty if none.
juce::Rectangle<int> boundsOfPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 24,
                                         float minAlpha = 0.5f);

// True when every pixel of the image is the same.
bool isUniform (const juce::Image& image);

// Counts the repaint requests of a component without a window: installed as the component's
// cached image (which the component then owns), it sees every repaint. The component is made
// visible, since hidden components request none. It paints nothing, so take snapshots elsewhere.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attachTo (juce::Component& component);

    int requests = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++requests;
        return true;
    }
    void releaseResources() override {}
};
} // namespace ControlTestSupport
