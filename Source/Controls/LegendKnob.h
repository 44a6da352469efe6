#pragma once

#include "Controls/ContextClickable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A stepped rotary control for a choice parameter: the plug-in's knob in the middle and, around
// it on a 288-degree sweep, one tick and one text legend per choice, the current one highlighted
// in the accent colour and the semibold face.
//
// Turning happens on the 70 x 70 knob in the middle (drag, arrow keys once it has keyboard focus,
// or a screen reader through the slider's accessibility value, which reads the choice's text).
// The legend ring is display only. The component must be large enough for the ring: legends
// reach 76 pixels left and right of the centre and 65 above and below it.
//
// Fonts come from the component's current look and feel, which should be KestrovaLookAndFeel.
class LegendKnob : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Binds the knob to parameterID of the tree; legends are the texts of the steps, in order
    // (normally the choice names of that AudioParameterChoice).
    LegendKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::StringArray legends);
    ~LegendKnob() override;

    // The tooltip is also given to the inner knob, so hovering the knob itself shows it and
    // screen readers announce it as the knob's help text.
    void setTooltip (const juce::String& newTooltip) override;

    // The highlighted step: the value rounded half away from zero, limited to 0..n-1.
    int getSelectedStep() const;

    // The knob that carries the value (for layout checks, keyboard focus and its context menu); not
    // for rebinding.
    ContextClickable<juce::Slider>& getSlider() noexcept { return slider; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // The step the knob shows for a given slider value with stepCount legends.
    static int stepForValue (double value, int stepCount);

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::StringArray legends;
    ContextClickable<juce::Slider> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LegendKnob)
};
