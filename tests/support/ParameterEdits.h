#pragma once

#include "Plugin/KestrovaAudioProcessor.h"

// Sets a parameter to a plain value the way a host or the editor does: through the parameter, so
// its listeners hear of it.
inline void setParameter (KestrovaAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
