#pragma once

#include "Plugin/KestrovaAudioProcessor.h"

#include <vector>

// Records the editor's parameter edits as undo steps. Every control of the editor sets its
// parameter inside a change gesture (a drag from press to release, a typed value, a click), and
// host automation and state restores set parameters without one; so each gesture opens a step of
// the processor's EditHistory when it begins and closes it when it ends. Gestures on several
// parameters at once make one step.
//
// Lives as long as the editor; a gesture still open when it goes (the window closed mid-drag)
// is closed then, so the history is never left with an open step.
class EditRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditRecorder (KestrovaAudioProcessor& processor);
    ~EditRecorder() override;

private:
    // May be called on the audio thread by host automation: does nothing.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    KestrovaAudioProcessor& processor;
    std::vector<int> openGestures; // per parameter index

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditRecorder)
};
