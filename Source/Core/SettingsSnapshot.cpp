/*
 * Turns the live settings into one flat array of floats and back. Entries 0 to 26 are parameters
 * in the order of ParamIDs::all, and the tap values follow, all fields of one tap before the next
 * tap; every index calculation here relies on that split. Applying a snapshot captures the current
 * settings first and writes only the differences, so equal settings cause no host edits.
 */
#include "Core/SettingsSnapshot.h"

#include <cmath>

namespace
{
constexpr int firstTapEntry = SettingsSnapshot::numParameters;

bool isParameterEntry (int index) noexcept
{
    return index >= 0 && index < firstTapEntry;
}

juce::RangedAudioParameter* parameterAt (const juce::AudioProcessorValueTreeState& parameters, int index)
{
    return parameters.getParameter (ParamIDs::all[index]);
}

// The field numbers must match the order of the tap value IDs; pan, the fourth, is the default
// case.
float readTap (const TapState& tap, int field) noexcept
{
    switch (field)
    {
        case 0: return tap.enabled.load() ? 1.0f : 0.0f;
        case 1: return tap.timeMs.load();
        case 2: return tap.level.load();
        default: return tap.pan.load();
    }
}

} // namespace

bool SettingsSnapshot::sameValue (float a, float b) noexcept
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

bool SettingsSnapshot::operator== (const SettingsSnapshot& other) const noexcept
{
    // Compares through sameValue because a plain comparison would make a snapshot holding a NaN
    // unequal to itself.
    for (size_t i = 0; i < values.size(); ++i)
        if (!sameValue (values[i], other.values[i]))
            return false;
    return true;
}

juce::String SettingsSnapshot::idAt (int index)
{
    if (isParameterEntry (index))
        return ParamIDs::all[index];
    // Entry 32 is tap value 32 - 27 = 5, the second tap's TimeMs. The index is not checked here.
    return TapValueIds::all()[index - firstTapEntry];
}

int SettingsSnapshot::indexOf (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == ParamIDs::all[i])
            return i;

    const auto tapIndex = TapValueIds::all().indexOf (id);
    return tapIndex >= 0 ? firstTapEntry + tapIndex : -1;
}

SettingsSnapshot SettingsSnapshot::capture (const LiveSettings& settings)
{
    SettingsSnapshot snapshot;
    // A parameter the tree does not have leaves its entry at 0.
    for (int i = 0; i < numParameters; ++i)
        if (const auto* raw = settings.parameters.getRawParameterValue (ParamIDs::all[i]))
            snapshot.values[(size_t)i] = raw->load();

    // Dividing gives the tap and the remainder its field: i = 5 gives tap index 1, field 1.
    for (int i = 0; i < TapValueIds::count; ++i)
        snapshot.values[(size_t)(firstTapEntry + i)] =
            readTap (settings.taps[(size_t)(i / TapValueIds::numFields)], i % TapValueIds::numFields);
    return snapshot;
}

float SettingsSnapshot::legalValue (const juce::AudioProcessorValueTreeState& parameters, int index, float value)
{
    if (!isParameterEntry (index))
    {
        // The tap set keeps a switch, not a number.
        const bool isEnabledField = (index - firstTapEntry) % TapValueIds::numFields == 0;
        // Uses the same threshold as TapSet::setField: exactly 0.5 is off, and so is NaN.
        return isEnabledField ? (value > 0.5f ? 1.0f : 0.0f) : value;
    }
    // The trip through the 0 to 1 scale does the limiting and snapping: a Feedback of 2.0 comes
    // back as 1.3.
    if (auto* parameter = parameterAt (parameters, index))
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
    return value;
}

void SettingsSnapshot::applyTo (const LiveSettings& settings) const
{
    const auto current = capture (settings);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto target = values[(size_t)i];
        // The target is compared as it stands, so one that has been through legalValue matches
        // once it is applied.
        if (sameValue (current.values[(size_t)i], target))
            continue;

        if (auto* parameter = parameterAt (settings.parameters, i))
        {
            parameter->beginChangeGesture();
            // The host call takes a value from 0 to 1, so the plain value is converted first.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (target));
            parameter->endChangeGesture();
        }
    }

    // Taps are not host parameters, so they are written straight to the tap set without a gesture.
    for (int i = 0; i < TapValueIds::count; ++i)
    {
        const auto entry = (size_t)(firstTapEntry + i);
        if (!sameValue (current.values[entry], values[entry]))
            settings.taps.setField ((size_t)(i / TapValueIds::numFields),
                                    static_cast<TapValueIds::Field> (i % TapValueIds::numFields), values[entry]);
    }
}
