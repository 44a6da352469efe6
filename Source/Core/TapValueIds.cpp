/*
 * Keeps one list of IDs whose order encodes slot and field, so that looking up an ID's position is
 * all the parsing needed.
 */
#include "Core/TapValueIds.h"

#include "Core/TapState.h"

namespace TapValueIds
{
namespace
{
const char* suffixOf (Field field)
{
    switch (field)
    {
        case Field::enabled: return "Enabled";
        case Field::timeMs: return "TimeMs";
        case Field::level: return "Level";
        case Field::pan: return "Pan";
    }
    return "";
}

// Both all() and resolve go by this table, so the list and its decoding stay in step.
constexpr Field fieldsInOrder[numFields] = { Field::enabled, Field::timeMs, Field::level, Field::pan };
} // namespace

juce::String make (int tapNumber, Field field)
{
    return "tap" + juce::String (tapNumber) + suffixOf (field);
}

const juce::StringArray& all()
{
    // Built on the first call, which allocates; later calls return the same list.
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (int tap = 1; tap <= numTaps; ++tap)
            for (auto field : fieldsInOrder)
                list.add (make (tap, field));
        return list;
    }();
    return ids;
}

bool resolve (const juce::String& id, int& slot, Field& field)
{
    const auto index = all().indexOf (id, false);
    if (index < 0)
        return false;

    // Each tap takes numFields IDs in a row: "tap3TimeMs" is at index 9, so slot 9 / 4 = 2 and
    // field 9 % 4 = 1, timeMs.
    slot = index / numFields;
    field = fieldsInOrder[index % numFields];
    return true;
}
} // namespace TapValueIds
