/*
 * Paints the window's standard controls and supplies their fonts and colours. The constructor
 * loads the two typefaces and registers colours by id; afterwards the framework calls the
 * overrides whenever a control needs drawing or a font, and they keep no state between calls. The
 * font getters all build on makeFont. Knobs go through the free function drawKnob, which needs no
 * look and feel instance, so a component can draw the same knob without a slider.
 */
#include "Controls/KestrovaLookAndFeel.h"

#include "Controls/FontHelper.h"
#include "Controls/Palette.h"

#include <BinaryData.h>

namespace
{
constexpr float knobSize = 46.0f;

// Sizes in pixels. thumbInset is the gap above the thumb as well as at the end where it rests; in
// the compact shape 2.5 + 11 + 2.5 fills the height of 16 exactly.
struct SwitchShape
{
    float trackWidth, trackHeight, thumbDiameter, thumbInset;
};

constexpr SwitchShape normalSwitch{ 54.0f, 29.0f, 22.0f, 3.0f };
constexpr SwitchShape compactSwitch{ 30.0f, 16.0f, 11.0f, 2.5f };

juce::Typeface::Ptr typefaceFromMemory (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}
} // namespace

KestrovaLookAndFeel::KestrovaLookAndFeel()
{
    popupMenuFontHeight = 24.0f;
    regularTypeface =
        typefaceFromMemory (BinaryData::SairaCondensedRegular_ttf, BinaryData::SairaCondensedRegular_ttfSize);
    semiBoldTypeface =
        typefaceFromMemory (BinaryData::SairaCondensedSemiBold_ttf, BinaryData::SairaCondensedSemiBold_ttfSize);

    using juce::AlertWindow, juce::ComboBox, juce::Label, juce::PopupMenu, juce::ResizableWindow, juce::Slider,
        juce::TextButton, juce::TextEditor, juce::ToggleButton;

    // These are defaults by id; a colour set on a component itself takes precedence. drawComboBox
    // reads its colours back through findColour and so honours such an override, while
    // drawToggleButton and drawKnob take theirs straight from Palette.
    setColour (ResizableWindow::backgroundColourId, Palette::background);
    setColour (ComboBox::backgroundColourId, Palette::background);
    setColour (ComboBox::outlineColourId, Palette::outline);
    setColour (ComboBox::textColourId, Palette::cream);
    setColour (ComboBox::arrowColourId, Palette::accent);
    setColour (PopupMenu::backgroundColourId, Palette::panel);
    setColour (PopupMenu::textColourId, Palette::cream);
    setColour (PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (PopupMenu::highlightedTextColourId, Palette::background);
    setColour (PopupMenu::headerTextColourId, Palette::sky);
    setColour (Label::textColourId, Palette::sky);
    setColour (Slider::rotarySliderFillColourId, Palette::accent);
    setColour (Slider::rotarySliderOutlineColourId, Palette::track);
    setColour (Slider::thumbColourId, Palette::sky);
    setColour (Slider::textBoxTextColourId, Palette::cream);
    setColour (Slider::textBoxBackgroundColourId, Palette::ink);
    setColour (Slider::textBoxOutlineColourId, Palette::track);
    setColour (TextButton::buttonColourId, Palette::panel);
    setColour (TextButton::textColourOffId, Palette::cream);
    setColour (TextButton::textColourOnId, Palette::background);
    setColour (ToggleButton::textColourId, Palette::sky);
    setColour (AlertWindow::backgroundColourId, Palette::panel);
    setColour (AlertWindow::textColourId, Palette::cream);
    setColour (AlertWindow::outlineColourId, Palette::accent);
    setColour (TextEditor::backgroundColourId, Palette::ink);
    setColour (TextEditor::textColourId, Palette::cream);
    setColour (TextEditor::outlineColourId, Palette::track);
    setColour (TextEditor::focusedOutlineColourId, Palette::accent);
}

KestrovaLookAndFeel::~KestrovaLookAndFeel()
{
    // Typefaces are reference counted: this drops only the references held here, and a font that
    // still uses one keeps it alive.
    semiBoldTypeface = nullptr;
    regularTypeface = nullptr;
}

juce::Font KestrovaLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font grows with the button up to a cap: a height of 30 gives 13.5, and from about 44.4
    // it stays at 20.
    return makeFont (semiBoldTypeface, juce::jmin (0.45f * static_cast<float> (buttonHeight), 20.0f));
}

void KestrovaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool)
{
    // A button without this property yields a void var, which converts to false and selects the
    // normal shape.
    const bool compact = static_cast<bool> (button.getProperties()["compact"]);
    const auto& shape = compact ? compactSwitch : normalSwitch;
    const bool on = button.getToggleState();
    const auto buttonHeight = static_cast<float> (button.getHeight());

    const juce::Rectangle<float> trackArea (0.0f, buttonHeight / 2.0f - shape.trackHeight / 2.0f, shape.trackWidth,
                                            shape.trackHeight);
    const float corner = shape.trackHeight / 2.0f;
    g.setColour (on ? Palette::accent : Palette::track);
    g.fillRoundedRectangle (trackArea, corner);

    // The thumb's left edge, measured from the right end when on: 54 - 22 - 3 = 29 against 3 when
    // off, and 16.5 against 2.5 in the compact shape.
    const float thumbX = on ? shape.trackWidth - shape.thumbDiameter - shape.thumbInset : shape.thumbInset;
    g.setColour (on ? Palette::white : Palette::thumbOff);
    g.fillEllipse (thumbX, trackArea.getY() + shape.thumbInset, shape.thumbDiameter, shape.thumbDiameter);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (Palette::white.withAlpha (static_cast<juce::uint8> (15)));
        g.fillRoundedRectangle (trackArea, corner);
    }

    if (compact)
        return;

    // Text starts at 54 + 10 = 64; a button narrower than that gets an empty text area rather than
    // a negative width.
    const float textX = shape.trackWidth + 10.0f;
    const juce::Rectangle<int> textArea (
        juce::roundToInt (textX), 0,
        juce::roundToInt (juce::jmax (0.0f, static_cast<float> (button.getWidth()) - textX)), button.getHeight());
    g.setColour (Palette::sky);
    g.setFont (makeFont (regularTypeface, 20.0f, 0.04f));
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centredLeft, 2);
}

void KestrovaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The framework's own tick is replaced by the accent check mark below.
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, false, hasSubMenu, text,
                                       shortcutKeyText, icon, textColour);
    if (!isTicked)
        return;

    // The mark is centred in a square as wide as the row is high. For a row 31 high at the origin,
    // m is min (15.5, 15) = 15, x0 is 15.5 - 7.5 = 8 and yc is 15, so the check runs from (8, 15)
    // down to (13.7, 22.5) and up to (23, 7.5).
    const int h = area.getHeight();
    const float m = juce::jmin (static_cast<float> (h) * 0.5f, 15.0f);
    const float x0 = static_cast<float> (area.getX()) + static_cast<float> (h) * 0.5f - m / 2.0f;
    const auto yc = static_cast<float> (area.getY() + h / 2);

    juce::Path check;
    check.startNewSubPath (x0, yc);
    check.lineTo (x0 + 0.38f * m, yc + m / 2.0f);
    check.lineTo (x0 + m, yc - m / 2.0f);

    g.setColour (Palette::accent);
    g.strokePath (check, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void KestrovaLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& sectionName)
{
    g.setColour (Palette::sky);
    // The header's height is fixed here, so changing popupMenuFontHeight does not affect it.
    g.setFont (makeFont (semiBoldTypeface, 24.0f, 0.05f));
    g.drawText (sectionName, area.withTrimmedLeft (10).withTrimmedRight (10).toFloat(),
                juce::Justification::centredLeft, false);
}

juce::Font KestrovaLookAndFeel::getPopupMenuFont()
{
    return makeFont (regularTypeface, popupMenuFontHeight);
}

void KestrovaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    // The half-pixel offset keeps the whole 1-pixel outline inside the component: at width 100 the
    // path runs from 0.5 to 99.5 and its stroke covers 0 to 100.
    const juce::Rectangle<float> boxArea (0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)),
                                          static_cast<float> (juce::jmax (0, height - 1)));
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (boxArea, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (boxArea, 4.0f, 1.0f);

    // The arrow's zone is a square at the right end, computed from the box size rather than from
    // the button rectangle passed in. For a box of 160 by 40, side is 40 and inset 13.6, so w is
    // 12.8 and the arrow is centred at x = 140.
    const int side = juce::jmin (width, height);
    const auto inset = 0.34f * static_cast<float> (height);
    const auto zone = juce::Rectangle<float> (static_cast<float> (width - side), 0.0f, static_cast<float> (side),
                                              static_cast<float> (height))
                          .reduced (inset);
    const float w = zone.getWidth();
    const auto centre = zone.getCentre();

    juce::Path arrow;
    arrow.addTriangle (centre.x - w / 2.0f, centre.y - 0.31f * w, centre.x + w / 2.0f, centre.y - 0.31f * w, centre.x,
                       centre.y + 0.31f * w);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font KestrovaLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (regularTypeface, 26.0f);
}

juce::PopupMenu::Options KestrovaLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Row height derives from the font height, so the two scale together.
    return LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::roundToInt (popupMenuFontHeight * 1.3f));
}

juce::Font KestrovaLookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont (regularTypeface, 20.0f);
}

void KestrovaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                            juce::Slider&)
{
    // A 70 by 70 area leaves a margin of 12 on each side; in an area smaller than 46 the margin
    // turns negative and the knob extends past it.
    const juce::Rectangle<float> knobArea (static_cast<float> (x) + (static_cast<float> (width) - knobSize) * 0.5f,
                                           static_cast<float> (y) + (static_cast<float> (height) - knobSize) * 0.5f,
                                           knobSize, knobSize);
    drawKnob (g, knobArea, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, float startAngle, float endAngle)
{
    const float r = bounds.getWidth() / 2.0f;
    const float u = r / 23.0f;
    const float cx = bounds.getX() + r;
    const float cy = bounds.getY() + bounds.getHeight() / 2.0f;
    // Linear and not clamped, so callers must pass 0 to 1. Between 1.2 pi and 2.8 pi, a proportion
    // of 0.5 gives 2 pi, straight up.
    const float angle = startAngle + proportion * (endAngle - startAngle);

    const juce::PathStrokeType arcStroke (4.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    // Pulled in by half the stroke width, so the arc's outer edge touches the bounds: at 46 pixels
    // the radius is 21 and the stroke covers 19 to 23.
    const float arcRadius = r - 2.0f * u;

    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (Palette::track);
    g.strokePath (trackArc, arcStroke);

    if (proportion > 0.001f)
    {
        juce::Path valueArc;
        valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
        g.setColour (Palette::accent);
        g.strokePath (valueArc, arcStroke);
    }

    g.setColour (Palette::knobCap);
    g.fillEllipse (cx - 16.0f * u, cy - 16.0f * u, 32.0f * u, 32.0f * u);

    juce::Path pointer;
    // Built around the origin pointing up, where y is negative, because the rotation turns about
    // the origin. It must come before the move to the centre; the other way round, the pointer
    // would swing about the drawing origin.
    pointer.addRoundedRectangle (-u, -13.0f * u, 2.0f * u, 13.0f * u, u);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (Palette::sky);
    g.fillPath (pointer);
}

KestrovaLookAndFeel* findKestrovaLookAndFeel (juce::Component& component)
{
    // Casting the address gives null for a different look and feel, where casting the reference
    // would throw.
    return dynamic_cast<KestrovaLookAndFeel*> (&component.getLookAndFeel());
}
