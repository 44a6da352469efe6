#include "Editor/EditRecorder.h"

EditRecorder::EditRecorder (juce::AudioProcessor& p, EditHistory& h) : processor (p), history (h)
{
    const auto& parameters = processor.getParameters();
    openGestures.assign ((size_t)parameters.size(), 0);
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditRecorder::~EditRecorder()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    for (auto& open : openGestures)
        for (; open > 0; --open)
            history.endStep();
}

void EditRecorder::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The editor's controls live on the message thread; the history's own writes (undo, redo, A/B)
    // come with gestures too, for the host, and are not steps.
    if (!juce::MessageManager::existsAndIsCurrentThread() || history.isApplying() || parameterIndex < 0 ||
        parameterIndex >= (int)openGestures.size())
        return;

    auto& open = openGestures[(size_t)parameterIndex];
    if (gestureIsStarting)
    {
        ++open;
        history.beginStep();
    }
    else if (open > 0)
    {
        --open;
        history.endStep();
    }
}
