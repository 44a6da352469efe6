#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Picks the in-loop filter type with one click: a row of equal segments, one per choice, each
// showing a small frequency-response glyph (low pass, high pass, band pass, notch; any further
// choice draws the notch). The selected segment is filled in the accent colour.
//
// A hidden slider carries the value through a parameter attachment, so the selector follows the
// parameter from anywhere (automation, presets, undo) and repaints at once. A click sets the
// parameter as one complete gesture. With keyboard focus, the arrow keys step through the
// choices (Home and End jump to the ends); screen readers see a value whose text is the choice's
// name and can set it by name.
class FilterTypeSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Binds the selector to parameterID of the tree; only the number of choiceNames decides the
    // number of segments, the names are read out to screen readers but never drawn.
    FilterTypeSelector (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        juce::StringArray choiceNames);
    ~FilterTypeSelector() override;

    // The selected choice: the value rounded to the nearest integer.
    int getSelectedIndex() const;

    // Selects choice index (limited to the list) as a user action: the parameter is set and the
    // host notified. Used by clicks, keys and screen readers.
    void selectIndex (int index);

    int getNumChoices() const noexcept { return choiceNames.size(); }
    const juce::StringArray& getChoiceNames() const noexcept { return choiceNames; }

    // Slot i: the clickable area of segment i, the full height, 4-pixel gaps between slots.
    juce::Rectangle<float> getSlotBounds (int index) const;
    // Segment i as drawn: the slot shrunk by 2 on every side.
    juce::Rectangle<float> getSegmentBounds (int index) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::StringArray choiceNames;
    juce::Slider slider; // never shown; it only carries the value
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTypeSelector)
};
