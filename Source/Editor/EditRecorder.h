#pragma once

#include "Core/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Records the editor's parameter edits as undo steps. Every control of the editor sets its
// parameter inside a change gesture (a drag from press to release, a typed value, a click), and
// host automation and state restores set parameters without one; so each gesture opens a step of
// the plug-in's EditHistory when it begins and closes it when it ends. Gestures on several
// parameters at once make one step.
//
// Lives as long as the editor; a gesture still open when it goes (the window closed mid-drag)
// is closed then, so the history is never left with an open step.
class EditRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to every parameter of processor and records into history.
    EditRecorder (juce::AudioProcessor& processor, EditHistory& history);
    ~EditRecorder() override;

private:
    // May be called on the audio thread by host automation: does nothing.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessor& processor;
    EditHistory& history;
    std::vector<int> openGestures; // per parameter index

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditRecorder)
};
