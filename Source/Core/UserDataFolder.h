#pragma once

#include <juce_core/juce_core.h>

// The user's own Kestrova folder (templates, editor and MIDI settings), in the application-data
// folder; File() when the user has no home folder, since the framework would then resolve the
// application-data folder against the root of the file system, which belongs to no user.
namespace UserDataFolder
{
juce::File get();
}
