#pragma once

#include <juce_core/juce_core.h>

// The text IDs of the tap set's fields: "tap" + number 1..8 + "Enabled" | "TimeMs" | "Level" | "Pan".
namespace TapValueIds
{
enum class Field
{
    enabled,
    timeMs,
    level,
    pan
};

inline constexpr int numFields = 4;
inline constexpr int count = 32;

// The ID of one field of tap number tapNumber (1..8).
juce::String make (int tapNumber, Field field);

// All 32 IDs: tap 1 to tap 8, and within a tap Enabled, TimeMs, Level, Pan.
const juce::StringArray& all();

// Resolves an ID, compared exactly (case included); false when it names no tap field.
bool resolve (const juce::String& id, int& slot, Field& field);
} // namespace TapValueIds
