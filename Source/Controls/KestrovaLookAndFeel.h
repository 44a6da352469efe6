#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing style of every standard control in the plug-in window: the warm dark palette
// (Palette.h), the two embedded Saira Condensed typefaces, a flat arc knob of fixed size, a
// pill-shaped switch in two sizes, a rounded combo box and popup menus with an accent check mark.
//
// The editor owns one instance, created before any control and installed on the whole window
// with setLookAndFeel. The plug-in's own controls (LegendKnob, TapTimelineEditor) find it as
// their component's current look and feel and build their fonts from its typefaces.
//
// A button whose component property "compact" is true (getProperties().set ("compact", true))
// is drawn as the small 30 x 16 switch without text; otherwise as the 54 x 29 switch with its
// text to the right.
class KestrovaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KestrovaLookAndFeel();
    ~KestrovaLookAndFeel() override;

    // Saira Condensed Regular (weight 400) and SemiBold (weight 600), made from the embedded font
    // data; never null. Build fonts from them with makeFont (FontHelper.h).
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr semiBoldTypeface;

    // Height of the popup menu font; combo box popups use items 1.3 times as high (31 pixels).
    float popupMenuFontHeight = 24.0f;

    // Button
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    // PopupMenu
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    // ComboBox
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Label
    juce::Font getLabelFont (juce::Label&) override;

    // Slider: every rotary slider gets the 46 x 46 knob of drawKnob, centred in the slider's area
    // whatever its size and colours.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaLookAndFeel)
};

// The plug-in's knob: a track arc, an accent value arc, a dark cap and a sky-blue pointer. Sizes
// scale with bounds.getWidth() / 46 (one pixel in the standard 46-pixel box); the centre is the
// middle of the width and of the height. proportion is the value position 0..1; the angles are
// in radians clockwise from 12 o'clock, as in the framework's rotary sliders. A proportion of
// 0.001 or less draws no value arc.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, float startAngle, float endAngle);

// The look and feel a component currently draws with, if it is the plug-in's; null otherwise.
KestrovaLookAndFeel* findKestrovaLookAndFeel (juce::Component& component);
