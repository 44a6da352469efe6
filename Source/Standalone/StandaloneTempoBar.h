#pragma once

#include "Core/TapTempo.h"
#include "Standalone/StandaloneTempo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The standalone window's tempo controls: a BPM field (20..300) and a "Tap" button for tap tempo.
// Both set the StandaloneTempo; onTempoChanged follows each change (the app keeps it in its settings).
class StandaloneTempoBar : public juce::Component
{
public:
    explicit StandaloneTempoBar (StandaloneTempo& tempo);

    // A tap at timeMs (the button uses the high-resolution millisecond counter).
    void tap (double timeMs);

    // Shows the tempo's current value.
    void refresh();

    void resized() override;

    std::function<void()> onTempoChanged;

    // The tempo as text ("120.0"); clicking it lets the user type another. Text that is not a number
    // is ignored, and a number out of range is limited to it.
    juce::Label bpmField;
    juce::Label bpmCaption{ {}, "BPM" };
    juce::TextButton tapButton{ "Tap" };

private:
    void setTempo (double bpm);

    StandaloneTempo& tempo;
    TapTempo tapTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTempoBar)
};
