#include "Presets/PresetApply.h"

#include "Core/ParameterIDs.h"

#include <algorithm>

void applyPresetValues (const LiveSettings& settings, const std::vector<PresetValue>& values)
{
    for (const auto& v : values)
    {
        if (isTapValueId (v.id))
            settings.taps.setTapValue (v.id, v.value);
        else if (auto* parameter = settings.parameters.getParameter (v.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (v.value));
    }

    // A template saved before such a parameter existed sounds as it did then, with the default.
    for (const auto* id : ParamIDs::addedLater)
    {
        const auto listed =
            std::any_of (values.begin(), values.end(), [id] (const PresetValue& v) { return v.id == id; });
        if (auto* parameter = settings.parameters.getParameter (id); parameter != nullptr && !listed)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
}

bool isTapValueId (const juce::String& id)
{
    // Case-sensitive; a parameter ID with this prefix would go to the taps, not the parameter
    // tree.
    return id.startsWith ("tap");
}
