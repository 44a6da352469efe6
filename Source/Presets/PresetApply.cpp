/*
 * Routes values by ID in list order, so a repeated ID ends with its last value.
 */
#include "Presets/PresetApply.h"

void applyPresetValues (const LiveSettings& settings, const std::vector<PresetValue>& values)
{
    for (const auto& v : values)
    {
        if (isTapValueId (v.id))
            settings.taps.setTapValue (v.id, v.value);
        else if (auto* parameter = settings.parameters.getParameter (v.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (v.value));
    }
}

bool isTapValueId (const juce::String& id)
{
    // Case-sensitive; a parameter ID with this prefix would go to the taps, not the parameter
    // tree.
    return id.startsWith ("tap");
}
