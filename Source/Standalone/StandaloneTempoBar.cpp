#include "Standalone/StandaloneTempoBar.h"

namespace
{
constexpr int tapButtonWidth = 40;
constexpr int gap = 4;
} // namespace

StandaloneTempoBar::StandaloneTempoBar (StandaloneTempo& t) : tempo (t)
{
    bpmField.setComponentID ("bpmField");
    bpmField.setSliderStyle (juce::Slider::IncDecButtons);
    bpmField.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 66, 18);
    bpmField.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    bpmField.setRange (StandaloneTempo::minBpm, StandaloneTempo::maxBpm, 0.1);
    bpmField.setNumDecimalPlacesToDisplay (1);
    bpmField.setTextValueSuffix (" BPM");
    bpmField.setTooltip ("The tempo Tempo Sync follows in the standalone app (20 to 300 BPM).");
    bpmField.onValueChange = [this] { setTempo (bpmField.getValue()); };
    addAndMakeVisible (bpmField);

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
    if (const auto bpm = tapTempo.tap (timeMs))
        setTempo (*bpm);
}

void StandaloneTempoBar::refresh()
{
    bpmField.setValue (tempo.getBpm(), juce::dontSendNotification);
}

void StandaloneTempoBar::setTempo (double bpm)
{
    const auto before = tempo.getBpm();
    tempo.setBpm (bpm);
    refresh();

    if (tempo.getBpm() != before && onTempoChanged != nullptr)
        onTempoChanged();
}

void StandaloneTempoBar::resized()
{
    auto area = getLocalBounds();
    tapButton.setBounds (area.removeFromRight (tapButtonWidth));
    area.removeFromRight (gap);
    bpmField.setBounds (area);
}
