#pragma once

#include "Core/LiveSettings.h"
#include "Presets/Preset.h"

#include <vector>

// Loading a preset's values, the one way every preset reaches the settings (the preset bar, the
// host's programs): tap values as given, parameters snapped to their step and limited to their
// range, the host told of each change. Unknown IDs are ignored; what the list lacks stays as it is,
// except a parameter that lists saved before it existed never hold, which goes to its default.
void applyPresetValues (const LiveSettings& settings, const std::vector<PresetValue>& values);

// Whether a preset value's ID names a tap field rather than a parameter.
bool isTapValueId (const juce::String& id);
