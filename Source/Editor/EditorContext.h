#pragma once

#include "Core/CompareSlots.h"
#include "Core/EditHistory.h"
#include "Core/LiveSettings.h"
#include "Core/MidiLearn.h"
#include "Core/PublishedMeters.h"
#include "Presets/HostPrograms.h"

// What a window works on, all owned by the plug-in and outliving every window: the settings its
// controls edit, the values the audio thread publishes, the undo history and the A/B slots (which
// live on when the window closes), and the host's programs (so that a preset picked in the host
// shows in the preset list).
struct EditorContext
{
    LiveSettings settings;
    const PublishedMeters& meters;
    EditHistory& editHistory;
    CompareSlots& compareSlots;
    HostPrograms& hostPrograms;
    MidiLearn& midiLearn; // the instance's controller map and MIDI learn
};
