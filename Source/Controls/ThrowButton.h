#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// THROW: lets the input into the echo for as long as it is held, as a dub engineer throws a word
// or a snare hit into the delay while the rest of the track stays dry.
//
// A mouse press turns the throw parameter on and its release turns it off again, the two as one
// gesture for the host (begin at the press, end at the release). With Shift held at the press the
// throw latches: it stays on after the release until the next press, which holds it once more and
// lets it go at its release. With the keyboard focus, Space holds it like the mouse (key down on,
// key up off; Shift+Space latches); losing the focus while Space is down lets it go. A screen
// reader's press flips it on (latched) or off.
//
// The button lights in the accent colour whenever the parameter is on, whoever set it (automation,
// MIDI, a preset).
class ThrowButton : public juce::Button
{
public:
    explicit ThrowButton (juce::RangedAudioParameter& throwParameter);
    ~ThrowButton() override;

    // True while a Shift press has left the throw on.
    bool isLatched() const noexcept { return latched; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool keyWentDown) override;
    void focusLost (juce::Component::FocusChangeType) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    using juce::Button::clicked;
    void clicked() override;

private:
    void press (bool latch);
    void release();

    juce::ParameterAttachment attachment;
    bool pressed = false; // a press, by the mouse or by Space, is going on
    bool pressedByKey = false;
    bool latched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThrowButton)
};
