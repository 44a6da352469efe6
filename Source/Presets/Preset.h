#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One stored value of a preset: a parameter ID or a tap value ID with its plain value (a switch is
// 1 or 0, a choice its index, a float parameter in its own unit, a tap field as the tap set keeps it).
struct PresetValue
{
    juce::String id;
    float value = 0.0f;
};

// A named list of values. Factory presets always hold the 30 parameters in preset order followed by
// the 32 tap values; a user preset read from a file may hold any subset in any order.
struct Preset
{
    juce::String name;
    std::vector<PresetValue> values;
};
