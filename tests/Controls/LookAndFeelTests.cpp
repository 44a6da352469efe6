/*
 * Draws the look-and-feel's knob, switch, combo box and popup item into off-screen images and
 * inspects the pixels, and checks its fonts by their measurements. Most tests call a drawing
 * method directly inside render, which supplies a cleared image and a graphics context, so no
 * window is needed; the last one lays out real components in a panel and takes a snapshot. Shapes
 * are judged by counting pixels near a palette colour or by the bounds of such pixels, with
 * tolerances that allow for soft edges.
 */
#include "Controls/ControlTestSupport.h"
#include "Controls/FontHelper.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"

#include <gtest/gtest.h>

using namespace ControlTestSupport;

namespace
{
// 216 and 504 degrees, clockwise from 12 o'clock, so a proportion of 0.5 points straight up at
// 360.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

template <typename Draw> juce::Image render (int width, int height, Draw&& draw)
{
    // The last argument clears the image to transparent, so a pixel with any opacity was put there
    // by the callback.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Compares exactly and walks only the size of a, so it is meant for two images of equal size.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (LookAndFeel, TypefacesComeFromTheEmbeddedFonts)
{
    KestrovaLookAndFeel lf;
    // These two stop the test on null, because the lines below dereference both typefaces.
    ASSERT_NE (lf.regularTypeface, nullptr);
    ASSERT_NE (lf.semiBoldTypeface, nullptr);
    EXPECT_TRUE (lf.regularTypeface->getName().startsWith ("Saira Condensed"));
    EXPECT_TRUE (lf.semiBoldTypeface->getName().startsWith ("Saira Condensed"));

    // The heavier face sets the same word wider; equal widths would mean one face stands in for both.
    const auto regular = makeFont (lf.regularTypeface, 24.0f).getStringWidthFloat ("MULTI-TAP");
    const auto semiBold = makeFont (lf.semiBoldTypeface, 24.0f).getStringWidthFloat ("MULTI-TAP");
    EXPECT_GT (semiBold, regular);

    // Extra kerning widens the text by a proportion of the height per character.
    const auto kerned = makeFont (lf.regularTypeface, 24.0f, 0.1f).getStringWidthFloat ("MULTI-TAP");
    // The word has nine characters, so the extra width is 9 * 0.1 * 24 = 21.6 pixels; the space
    // after the last character counts too.
    EXPECT_NEAR (kerned - regular, 9 * 0.1f * 24.0f, 0.5f);
}

TEST (LookAndFeel, FontSizesAndPopupItemHeight)
{
    KestrovaLookAndFeel lf;
    juce::TextButton button;
    // 13.5 is 0.45 of the 30-pixel height. At 60 the same share would be 27, so the expected 20
    // shows that the font stops growing with the button.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 30).getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 60).getHeight(), 20.0f);

    juce::ComboBox box;
    juce::Label label;
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 24.0f);
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getStandardItemHeight(), 31);
}

TEST (LookAndFeel, KnobDrawsTheValueArcOnlyAboveTheThreshold)
{
    struct Case
    {
        float proportion;
        bool accentExpected;
    };
    // The rows bracket the threshold: no arc at 0.001, an arc at 0.05. The cap and the pointer
    // have to show in every case, so a knob that draws nothing cannot pass as one without an arc.
    const Case cases[] = { { 0.0f, false }, { 0.001f, false }, { 0.05f, true }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        const auto image = render (60, 60,
                                   [&] (juce::Graphics& g) {
                                       // The 46-pixel box has 7 pixels of margin all round (7 + 46
                                       // + 7 = 60), so soft edges are not cut off by the image.
                                       drawKnob (g, { 7, 7, 46, 46 }, c.proportion, startAngle, endAngle);
                                   });
        EXPECT_EQ (countPixelsNear (image, Palette::accent, image.getBounds(), 12, 0.3f) > 0, c.accentExpected);
        EXPECT_GT (countPixelsNear (image, Palette::knobCap, image.getBounds()), 0);
        EXPECT_GT (countPixelsNear (image, Palette::sky, image.getBounds()), 0); // pointer
    }
}

TEST (LookAndFeel, RotarySliderKnobIsAlways46PixelsAndCentred)
{
    KestrovaLookAndFeel lf;
    juce::Slider slider;
    // A 30 x 30 slider area at (50, 50): the knob reaches 8 pixels beyond each edge.
    const auto image = render (130, 130,
                               [&] (juce::Graphics& g)
                               { lf.drawRotarySlider (g, 50, 50, 30, 30, 0.5f, startAngle, endAngle, slider); });
    // At 0.5 one half of the ring is accent and the other track, so only the union of both spans
    // the whole ring. The slider area is centred on 65, and 23 pixels either way gives 42 and 88.
    const auto track = boundsOfPixelsNear (image, Palette::track, 10, 0.05f)
                           .getUnion (boundsOfPixelsNear (image, Palette::accent, 10, 0.05f));
    EXPECT_NEAR (track.getX(), 42, 1);
    EXPECT_NEAR (track.getRight(), 88, 1);
    // The bottom edge is not checked, because the sweep leaves a 72-degree opening there and the
    // ring does not reach its lowest point.
    EXPECT_NEAR (track.getY(), 42, 1);

    // A box wider than tall takes its radius from the width; a box taller than wide centres the
    // knob on the middle of its height.
    const auto tall = render (46, 100,
                              [&] (juce::Graphics& g) {
                                  drawKnob (g, { 0, 0, 46, 100 }, 0.0f, startAngle, endAngle);
                              });
    // The strict tolerance and opacity keep the solid cap and drop its soft rim. Half of 46 x 100
    // puts the centre at (23, 50).
    const auto cap = boundsOfPixelsNear (tall, Palette::knobCap, 4, 0.9f).toFloat();
    EXPECT_NEAR (cap.getCentreX(), 23.0f, 1.0f);
    EXPECT_NEAR (cap.getCentreY(), 50.0f, 1.0f);
}

TEST (LookAndFeel, SwitchSizesTextAndStates)
{
    struct Case
    {
        bool compact, on;
        int trackWidth, trackHeight;
        bool textExpected;
    };
    const Case cases[] = {
        { false, true, 54, 29, true },
        { false, false, 54, 29, true },
        { true, true, 30, 16, false },
        { true, false, 30, 16, false },
    };

    KestrovaLookAndFeel lf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.compact ? "compact " : "normal ") + (c.on ? "on" : "off"));
        juce::ToggleButton button ("PING PONG");
        button.setLookAndFeel (&lf);
        button.setBounds (0, 0, 160, 36);
        // This property alone selects the small form: the button's bounds stay 160 x 36 in every
        // case.
        button.getProperties().set ("compact", c.compact);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = render (160, 36, [&] (juce::Graphics& g) { lf.drawToggleButton (g, button, false, false); });
        // The track changes colour with the state, so the colour searched for has to follow it.
        const auto trackBounds = boundsOfPixelsNear (image, c.on ? Palette::accent : Palette::track, 4, 0.9f);
        EXPECT_NEAR (trackBounds.getWidth(), c.trackWidth, 1);
        EXPECT_NEAR (trackBounds.getHeight(), c.trackHeight, 1);
        EXPECT_NEAR (trackBounds.getCentreY(), 18, 1);

        const auto thumbColour = c.on ? Palette::white : Palette::thumbOff;
        const auto thumb = boundsOfPixelsNear (image, thumbColour, 4, 0.9f);
        // Half the track width divides the two positions, 27 for the normal switch and 15 for the
        // compact one, taking x = 0 as the track's left edge.
        EXPECT_EQ (thumb.getCentreX() > c.trackWidth / 2, c.on);

        // Starts 10 pixels past the track: x from 64 and 96 wide for the normal switch, x from 40
        // and 120 wide for the compact one.
        const juce::Rectangle<int> textArea (c.trackWidth + 10, 0, 160 - c.trackWidth - 10, 36);
        EXPECT_EQ (countPixelsNear (image, Palette::sky, textArea, 24, 0.3f) > 0, c.textExpected);

        // Hover lightens the switch; pressing alone changes nothing.
        const auto hovered =
            render (160, 36, [&] (juce::Graphics& g) { lf.drawToggleButton (g, button, true, false); });
        const auto pressed =
            render (160, 36, [&] (juce::Graphics& g) { lf.drawToggleButton (g, button, false, true); });
        EXPECT_FALSE (sameImage (hovered, image));
        EXPECT_TRUE (sameImage (pressed, image));
        button.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, ComboBoxArrowSitsInTheRightSquareAndUsesTheBoxColours)
{
    KestrovaLookAndFeel lf;
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setBounds (0, 0, 200, 30);

    // The four zeros are the button rectangle, so the arrow's place has to come from the width and
    // height alone.
    auto image = render (200, 30, [&] (juce::Graphics& g) { lf.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box); });

    // The arrow's extent: every pixel it touches inside the box, soft edges included.
    int left = 200, right = 0, top = 30, bottom = 0;
    // The scan leaves out a 3-pixel border so that the outline is not taken for the arrow. The
    // limits start inverted, so the first hit sets all four; right and bottom are exclusive, which
    // makes right - left a width.
    for (int y = 3; y < 27; ++y)
        for (int x = 150; x < 197; ++x)
            if (image.getPixelAt (x, y) != Palette::background)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
    // The square at the right end is as wide as the box is high, from 170 to 200, so its centre is
    // x = 185.
    EXPECT_NEAR ((left + right) / 2.0f, 185.0f, 0.5f);
    EXPECT_NEAR (right - left, 9.6f, 1.0f);
    EXPECT_NEAR (bottom - top, 0.62f * 9.6f, 1.0f);
    EXPECT_NEAR ((top + bottom) / 2.0f, 15.0f, 0.5f);
    EXPECT_GT (countPixelsNear (image, Palette::accent, image.getBounds(), 4, 0.99f), 0);
    EXPECT_GT (countPixelsNear (image, Palette::background, { 5, 5, 150, 20 }, 2, 0.99f), 0);

    // Changing the colour on the box itself, with the same look-and-feel, must turn the arrow red
    // and leave no accent anywhere in the drawing.
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);
    image = render (200, 30, [&] (juce::Graphics& g) { lf.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box); });
    EXPECT_EQ (countPixelsNear (image, Palette::accent, image.getBounds(), 10, 0.3f), 0);
    EXPECT_GT (countPixelsNear (image, juce::Colours::red, image.getBounds(), 10, 0.3f), 0);
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TickedPopupItemGetsTheAccentCheckMarkOnly)
{
    KestrovaLookAndFeel lf;
    // The item is active, not highlighted, no separator and without a submenu; only the tick
    // differs between the two drawings.
    const auto draw = [&] (bool ticked)
    {
        return render (200, 31,
                       [&] (juce::Graphics& g) {
                           lf.drawPopupMenuItem (g, { 0, 0, 200, 31 }, false, true, false, ticked, false, "1/8", {},
                                                 nullptr, nullptr);
                       });
    };

    const auto check = boundsOfPixelsNear (draw (true), Palette::accent, 12, 0.3f);
    // m = 15: the mark runs from x 8 to x 23, widened by the 2.6-pixel round-capped stroke.
    EXPECT_NEAR (check.getX(), 8 - 1.3, 1.0);
    // The round caps add half the stroke, 1.3 pixels, at each end, giving 6.7 on the left and 24.3
    // on the right.
    EXPECT_NEAR (check.getRight(), 23 + 1.3, 1.0);
    EXPECT_EQ (countPixelsNear (draw (false), Palette::accent, { 0, 0, 200, 31 }, 12, 0.3f), 0);
}

TEST (LookAndFeel, SnapshotOfTheStandardControls)
{
    // Declared first so that it outlives the panel and the controls that use it.
    KestrovaLookAndFeel lf;
    juce::Component panel;
    panel.setLookAndFeel (&lf);
    panel.setBounds (0, 0, 520, 200);

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 24);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.65);
    knob.setBounds (10, 20, 120, 100);

    juce::ToggleButton on ("PING PONG"), off ("FREEZE"), compactOn, compactOff;
    on.setToggleState (true, juce::dontSendNotification);
    compactOn.setToggleState (true, juce::dontSendNotification);
    compactOn.getProperties().set ("compact", true);
    compactOff.getProperties().set ("compact", true);
    on.setBounds (150, 20, 160, 36);
    off.setBounds (150, 64, 160, 36);
    // The compact switches get exactly the 30 x 16 pixels of their track.
    compactOn.setBounds (150, 112, 30, 16);
    compactOff.setBounds (190, 112, 30, 16);

    juce::ComboBox combo;
    // Item ids start at 1, because a ComboBox reserves 0 for no selection.
    combo.addItemList ({ "Repitch", "Fade", "Jump" }, 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    combo.setBounds (330, 20, 150, 40);

    juce::TextButton save ("Save");
    save.setBounds (330, 80, 90, 36);

    // The panel does not own these locals; each leaves its parent when it is destroyed. As
    // children they also inherit the panel's look-and-feel, so it is set only once.
    for (auto* child :
         std::initializer_list<juce::Component*>{ &knob, &on, &off, &compactOn, &compactOff, &combo, &save })
        panel.addAndMakeVisible (child);

    const auto image = snapshot (panel);
    writeSnapshot (image, "LookAndFeel");
    EXPECT_GT (countPixelsNear (image, Palette::accent, on.getBounds(), 4, 0.99f), 0);    // switch track
    EXPECT_GT (countPixelsNear (image, Palette::accent, knob.getBounds(), 12, 0.9f), 0);  // value arc
    EXPECT_GT (countPixelsNear (image, Palette::accent, combo.getBounds(), 12, 0.9f), 0); // arrow
    EXPECT_GT (countPixelsNear (image, Palette::cream, combo.getBounds(), 40, 0.5f), 0);  // text
    // The counterpart to the checks above: a switch that is off must show no accent.
    EXPECT_EQ (countPixelsNear (image, Palette::accent, off.getBounds(), 12, 0.5f), 0);
    panel.setLookAndFeel (nullptr);
}
