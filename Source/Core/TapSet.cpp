#include "Core/TapSet.h"

namespace
{
struct DefaultTap
{
    bool enabled;
    float timeMs, level, pan;
};

// One row per tap. A missing row would still compile and leave its tap off with zeros.
constexpr DefaultTap defaultTaps[numTaps] = {
    { true, 150.0f, 0.7f, -0.3f },  { true, 350.0f, 0.6f, 0.3f },    { true, 550.0f, 0.5f, -0.2f },
    { true, 800.0f, 0.4f, 0.2f },   { true, 1050.0f, 0.32f, -0.1f }, { true, 1300.0f, 0.25f, 0.1f },
    { true, 1500.0f, 0.18f, 0.0f }, { false, 1200.0f, 0.5f, 0.0f },
};
} // namespace

void TapSet::storeDefaults() noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].enabled.store (defaultTaps[i].enabled);
        slots[i].timeMs.store (defaultTaps[i].timeMs);
        slots[i].level.store (defaultTaps[i].level);
        slots[i].pan.store (defaultTaps[i].pan);
    }
    // Counted once, after all the stores: a reader that copied a half-written set finds the count
    // moved and loads again.
    noteWrite();
}

float TapSet::getTapValue (const juce::String& id) const
{
    int slot = 0;
    TapValueIds::Field field{};
    // An unknown ID reads as 0, which a caller cannot tell from a stored 0 or a tap that is off.
    if (!TapValueIds::resolve (id, slot, field))
        return 0.0f;

    const auto& tap = slots[(size_t)slot];
    switch (field)
    {
        case TapValueIds::Field::enabled: return tap.enabled.load() ? 1.0f : 0.0f;
        case TapValueIds::Field::timeMs: return tap.timeMs.load();
        case TapValueIds::Field::level: return tap.level.load();
        case TapValueIds::Field::pan: return tap.pan.load();
    }
    return 0.0f;
}

void TapSet::setTapValue (const juce::String& id, float value)
{
    int slot = 0;
    TapValueIds::Field field{};
    // An unknown ID is ignored and counts as no write, so a restored document may hold IDs this
    // set does not know.
    if (TapValueIds::resolve (id, slot, field))
        setField ((size_t)slot, field, value);
}

void TapSet::setField (size_t slot, TapValueIds::Field field, float value) noexcept
{
    // The slot is unsigned, so a negative number converted to it becomes huge and is stopped here
    // too.
    if (slot >= slots.size())
        return;

    auto& tap = slots[slot];
    switch (field)
    {
        // Exactly 0.5 or NaN switches the tap off. The other fields are stored as given, without
        // limits.
        case TapValueIds::Field::enabled: tap.enabled.store (value > 0.5f); break;
        case TapValueIds::Field::timeMs: tap.timeMs.store (value); break;
        case TapValueIds::Field::level: tap.level.store (value); break;
        case TapValueIds::Field::pan: tap.pan.store (value); break;
    }
    // Counts even when the new value equals the old one.
    noteWrite();
}

// Fields are loaded one by one, so a write during the copy can leave a mix of old and new.
TapSettingsSet TapSet::load() const noexcept
{
    TapSettingsSet loaded;
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = { slots[i].enabled.load(), slots[i].timeMs.load(), slots[i].level.load(), slots[i].pan.load() };
    return loaded;
}

bool TapSet::loadIfChanged (TapSettingsSet& loaded, std::uint32_t& seen) const noexcept
{
    // Counted after the value is stored: a count read here covers every write before it.
    const auto count = writes.load (std::memory_order_acquire);
    if (count == seen)
        return false;
    // This count was read before the copy, so a write landing during the copy makes the next call
    // load again.
    seen = count;
    loaded = load();
    return true;
}
