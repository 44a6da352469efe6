#pragma once

#include "Core/TapSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Everything a user sets, where it lives: the parameter tree and the tap set. Presets, the A/B
// slots, the undo history, the host state and the tap timeline read and write the settings
// through this pair of references; the processor owns both and outlives every holder.
struct LiveSettings
{
    juce::AudioProcessorValueTreeState& parameters;
    TapSet& taps;
};
