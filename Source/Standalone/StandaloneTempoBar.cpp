/*
 * Typed text and taps both end in setTempo, which stores the value, shows what was really kept and
 * reports a change. The field is only a view: the tempo object holds the value, so refresh must be
 * called after it is set from elsewhere.
 */
#include "Standalone/StandaloneTempoBar.h"

#include "Core/OutsideNumber.h"

namespace
{
constexpr int tapButtonWidth = 40;
constexpr int fieldWidth = 52;
constexpr int gap = 4;
} // namespace

StandaloneTempoBar::StandaloneTempoBar (StandaloneTempo& t) : tempo (t)
{
    bpmField.setComponentID ("bpmField");
    // A single or double click starts editing, and losing focus keeps the typed text instead of
    // discarding it.
    bpmField.setEditable (true, true, false);
    bpmField.setJustificationType (juce::Justification::centred);
    bpmField.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.35f));
    bpmField.setColour (juce::Label::outlineColourId, juce::Colours::grey);
    bpmField.setColour (juce::Label::textColourId, juce::Colours::white);
    bpmField.setTooltip ("The tempo Tempo Sync follows in the standalone app (20 to 300 BPM). Click to type one.");
    bpmField.onTextChange = [this]
    {
        const auto text = bpmField.getText().trim();
        // Signs and exponents are refused here, so "-90" changes nothing, while "500" passes and
        // is limited to 300.
        if (text.containsOnly ("0123456789.") && text.containsAnyOf ("0123456789"))
            setTempo (OutsideNumber::read (text));
        // Also needed when the text was refused, to put the current tempo back in the field.
        refresh();
    };
    addAndMakeVisible (bpmField);

    bpmCaption.setJustificationType (juce::Justification::centredLeft);
    bpmCaption.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (bpmCaption);

    tapButton.setComponentID ("tapButton");
    tapButton.setTooltip ("Tap twice or more to set the tempo.");
    // Taken on the press, so the tap lands where the user's finger does.
    tapButton.setTriggeredOnMouseDown (true);
    tapButton.onClick = [this] { tap (juce::Time::getMillisecondCounterHiRes()); };
    addAndMakeVisible (tapButton);

    refresh();
}

void StandaloneTempoBar::tap (double timeMs)
{
    // Without a result from the tap, the tempo stays as it is.
    if (const auto bpm = tapTempo.tap (timeMs))
        setTempo (*bpm);
}

void StandaloneTempoBar::refresh()
{
    // Sent without notification, so that showing a value does not run onTextChange again.
    bpmField.setText (juce::String (tempo.getBpm(), 1), juce::dontSendNotification);
}

void StandaloneTempoBar::setTempo (double bpm)
{
    const auto before = tempo.getBpm();
    tempo.setBpm (bpm);
    refresh();

    // Compared after limiting: typing 400 when the tempo is already 300 reports nothing.
    if (tempo.getBpm() != before && onTempoChanged != nullptr)
        onTempoChanged();
}

void StandaloneTempoBar::resized()
{
    auto area = getLocalBounds();
    tapButton.setBounds (area.removeFromRight (tapButtonWidth));
    area.removeFromRight (gap);
    bpmField.setBounds (area.removeFromLeft (fieldWidth));
    // The caption takes what is left: 130 - 40 - 4 - 52 = 34 px in the standalone window.
    bpmCaption.setBounds (area);
}
