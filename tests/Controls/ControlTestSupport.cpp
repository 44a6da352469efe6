/*
 * Supplies tests of controls with made-up mouse events, rendered images and ways to measure them.
 * An image from snapshot can be saved for viewing by writeSnapshot or searched for a colour by the
 * pixel functions, which share one rule for what counts as near. Snapshots are taken at scale 1,
 * so pixel positions found in them are also the component's local coordinates. RepaintCounter
 * watches repaint requests instead of pixels.
 */
#include "Controls/ControlTestSupport.h"

#include "Controls/Palette.h"

#include <cstdlib>

namespace ControlTestSupport
{
// Only builds the event; the test hands it to a handler itself. Position and mouse-down position
// are the same, as are the two times, so it reads as a single click with no drag distance.
juce::MouseEvent mouseAt (juce::Component& component, float x, float y, bool shiftDown)
{
    auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                    (shiftDown ? juce::ModifierKeys::shiftModifier : 0));
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, { x, y }, now, 1,
                             false);
}

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    // An empty variable counts as unset and falls back to the working directory.
    const auto* buildDir = std::getenv ("KESTROVA_BUILD_DIR");
    const auto base = buildDir != nullptr && *buildDir != 0 ? juce::File (juce::String::fromUTF8 (buildDir))
                                                            : juce::File::getCurrentWorkingDirectory();
    const auto folder = base.getChildFile ("control-snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");

    // RGB has no alpha, so the image is laid over the panel colour. The new image is not cleared,
    // hence the fill before the drawing; the inner scope ends the Graphics before the pixels are
    // encoded.
    juce::Image flattened (juce::Image::RGB, image.getWidth(), image.getHeight(), false);
    {
        juce::Graphics g (flattened);
        g.fillAll (Palette::panel);
        g.drawImageAt (image, 0, 0);
    }

    // FileOutputStream appends to an existing file, so without the delete a new PNG would land
    // behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (flattened, out);
    return file;
}

namespace
{
// Each channel is compared on its own, limits included: with tolerance 10, a red of 200 matches
// 210 but not 211. The wanted colour's own alpha plays no part; only the pixel's is held against
// minAlpha.
bool isNear (juce::Colour pixel, juce::Colour colour, int tolerance, float minAlpha)
{
    return pixel.getFloatAlpha() >= minAlpha && std::abs (pixel.getRed() - colour.getRed()) <= tolerance &&
           std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance &&
           std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance;
}
} // namespace

int countPixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance,
                     float minAlpha)
{
    // Clipping keeps the reads inside the image; an area wholly outside it gives 0.
    const auto clipped = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance, minAlpha))
                ++count;
    return count;
}

juce::Rectangle<int> boundsOfPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance, float minAlpha)
{
    // The box starts inside out, so the first match sets all four edges, and right stays -1 when
    // nothing matches.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance, minAlpha))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    // Both edges are inclusive, hence the + 1: matches from x = 3 to x = 7 give a width of 5.
    return { left, top, right - left + 1, bottom - top + 1 };
}

// The component takes ownership of the counter, so the reference holds only until the component is
// destroyed or given another cached image. The count is zeroed last, to leave out requests caused
// by the setup itself.
RepaintCounter& RepaintCounter::attachTo (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    component.setVisible (true);
    counter->requests = 0;
    return *counter;
}

bool isUniform (const juce::Image& image)
{
    // The first pixel is the reference for an exact comparison, alpha included. An image without
    // pixels counts as uniform, as the loops never run.
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}
} // namespace ControlTestSupport
