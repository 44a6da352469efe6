#pragma once

#include "Core/LiveSettings.h"
#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"

#include <juce_core/juce_core.h>

#include <array>

// Everything a user sets: the 30 parameters (plain values, in preset order) followed by the 32 tap
// values (tap 1 to 8, and within a tap Enabled, TimeMs, Level, Pan; Enabled as 1 or 0). The undo
// history and the A/B slots keep settings in this form.
struct SettingsSnapshot
{
    static constexpr int numParameters = ParamIDs::count;
    static constexpr int size = ParamIDs::count + TapValueIds::count;

    std::array<float, size> values{};

    // The parameter or tap value ID of entry index (0..size-1).
    static juce::String idAt (int index);

    // The entry of a parameter or tap value ID, or -1 when it names neither (compared exactly).
    static int indexOf (const juce::String& id);

    // The current settings. Reads only atomics, so any thread may call it.
    static SettingsSnapshot capture (const LiveSettings& settings);

    // Makes the live settings equal to these, writing only the entries that differ.
    // Parameters are set as one gesture each, so the host records the change like any other edit;
    // a parameter value is snapped to its step and limited to its range. Message thread only.
    void applyTo (const LiveSettings& settings) const;

    // Entry index's value as the settings would store it: a parameter value snapped to its step
    // and limited to its range, a tap's Enabled as 1 or 0, other tap values as they are. Applying
    // such a value and capturing it again gives it back exactly.
    static float legalValue (const juce::AudioProcessorValueTreeState& parameters, int index, float value);

    // Two values are the same setting when they are equal or both NaN (a damaged state can leave a
    // NaN in the tap set, and it must not look like a change at every comparison).
    static bool sameValue (float a, float b) noexcept;

    bool operator== (const SettingsSnapshot& other) const noexcept;
    bool operator!= (const SettingsSnapshot& other) const noexcept { return !(*this == other); }
};
