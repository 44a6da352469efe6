// A tooltip that closes must take its picture with it. On X11 without a compositing window manager
// (here a bare virtual display: xvfb-run starts no window manager) the window system does not keep
// what a closing window covered: it asks the windows below to draw that area again (an expose
// event), and whatever they do not redraw keeps the tooltip's picture.
//
// The host shows the plug-in's window, points at a section title until its tooltip appears, points
// away until it closes, and then compares the screen with the screen before the tooltip: they must
// be the same. Needs a display: ctest runs it under xvfb-run with the other editor checks.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <iostream>
#include <memory>

namespace
{
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

struct DisplayCloser
{
    void operator() (Display* d) const { XCloseDisplay (d); }
};

struct ImageDestroyer
{
    void operator() (XImage* i) const { XDestroyImage (i); }
};

using ScreenImage = std::unique_ptr<XImage, ImageDestroyer>;

// What the screen shows in area, read from the server (what a user sees).
ScreenImage grab (Display* display, juce::Rectangle<int> area)
{
    XSync (display, False);
    return ScreenImage (XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                   (unsigned)area.getWidth(), (unsigned)area.getHeight(), AllPlanes, ZPixmap));
}

// Pixels that differ between two grabs of the same area, and the box round them.
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> box;
};

Difference compare (XImage& a, XImage& b)
{
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((XGetPixel (&a, x, y) & 0xffffff) != (XGetPixel (&b, x, y) & 0xffffff))
            {
                ++d.pixels;
                d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            }
    return d;
}

// The area once it stops changing (a host may take a moment to show a plug-in's window), or the
// last grab after timeoutMs.
ScreenImage settledGrab (Display* display, juce::Rectangle<int> area, int timeoutMs = 5000);

void pointAt (Display* display, juce::Point<int> screenPosition)
{
    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    XSync (display, False);
}

// Gives the keyboard focus to the innermost window under the pointer (the plug-in's own), as a
// window manager would on a click: a plug-in shows tooltips only while its application is active.
void focusWindowUnderPointer (Display* display)
{
    Window window = DefaultRootWindow (display), root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    while (XQueryPointer (display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) && child != None)
        window = child;
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
}

ScreenImage settledGrab (Display* display, juce::Rectangle<int> area, int timeoutMs)
{
    auto previous = grab (display, area);
    for (int waited = 0; waited < timeoutMs; waited += 250)
    {
        runMessageLoop (250);
        auto next = grab (display, area);
        if (previous == nullptr || next == nullptr)
            return next;
        const bool same = compare (*previous, *next).pixels == 0;
        previous = std::move (next);
        if (same)
            break;
    }
    return previous;
}

class HostTooltip : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostTooltip, AClosedTooltipLeavesNoPictureBehind)
{
    std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        GTEST_SKIP() << "needs a display";

    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::DocumentWindow window ("Kestrova", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);

    // Away from the window while it settles, so nothing is hovered.
    pointAt (display.get(), { 1270, 1015 });
    runMessageLoop (1500);
    ASSERT_TRUE (editor->isShowing());

    const auto area = editor->getScreenBounds();
    ASSERT_GE (area.getWidth(), 1084);
    const auto before = settledGrab (display.get(), area);
    ASSERT_NE (before, nullptr);

    // The DELAY title: its tooltip opens below the pointer, over the DELAY panel.
    // Two steps, as a hand moves: the first brings the pointer into the window, the second moves it
    // within it.
    pointAt (display.get(), area.getPosition() + juce::Point<int> (110, 105));
    focusWindowUnderPointer (display.get());
    runMessageLoop (100);
    pointAt (display.get(), area.getPosition() + juce::Point<int> (120, 110));
    runMessageLoop (2000);
    const auto withTip = grab (display.get(), area);
    const auto shown = compare (*before, *withTip);
    ASSERT_GT (shown.pixels, 500) << "the tooltip never appeared, so this run shows nothing";

    pointAt (display.get(), { 1270, 1015 });
    const auto after = settledGrab (display.get(), area, 2000);
    const auto left = compare (*before, *after);

    std::cout << "[ figures  ] " << GetParam().name << ": tooltip covered " << shown.pixels << " pixels in "
              << shown.box.toString() << "; after it closed " << left.pixels << " differ"
              << (left.pixels > 0 ? " in " + left.box.toString() : juce::String()) << "\n";
    EXPECT_EQ (left.pixels, 0) << "the tooltip's picture stayed on the editor";

    window.clearContentComponent();
    editor.reset();
    runMessageLoop (50);
}

// The VST3 only: under this host the LV2 window's picture is not yet on the screen before the
// pointer first enters it, so a before-and-after comparison there shows the window arriving, not
// the tooltip. The tooltip code is the same for both formats.
static std::vector<HostFormat> vst3Only()
{
    std::vector<HostFormat> formats;
    for (const auto& format : hostFormats())
        if (format.isVst3())
            formats.push_back (format);
    return formats;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTooltip, ::testing::ValuesIn (vst3Only()), formatName);
