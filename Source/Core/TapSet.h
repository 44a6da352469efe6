#pragma once

#include "Core/TapState.h"
#include "Dsp/EngineSettings.h"

#include <juce_core/juce_core.h>

#include <array>

// The eight echo taps: what the tap timeline edits, presets and the host state store, and the
// engine sounds. The message thread and the host's state thread write it field by field while the
// audio thread reads it once per block, all through atomics.
class TapSet
{
public:
    // Every slot starts off at 0 ms, level 0.5, centre; storeDefaults gives a new plug-in's taps.
    TapSet() = default;

    // Taps 1 to 7 on from 150 to 1500 ms, tap 8 off at 1200 ms.
    void storeDefaults() noexcept;

    // A field by tap value ID ("tap3TimeMs", ...): an Enabled field reads 1 or 0 and is switched on
    // by a value above 0.5; other fields are stored as given, since consumers limit what they read.
    // An ID that names no field reads 0 and changes nothing.
    float getTapValue (const juce::String& id) const;
    void setTapValue (const juce::String& id, float value);

    // Every tap as the engine takes it, once per block (audio thread; no lock, no allocation).
    TapSettingsSet load() const noexcept;

    TapState& operator[] (size_t index) noexcept { return slots[index]; }
    const TapState& operator[] (size_t index) const noexcept { return slots[index]; }
    static constexpr size_t size() noexcept { return numTaps; }
    TapState* begin() noexcept { return slots.data(); }
    TapState* end() noexcept { return slots.data() + numTaps; }
    const TapState* begin() const noexcept { return slots.data(); }
    const TapState* end() const noexcept { return slots.data() + numTaps; }

private:
    std::array<TapState, numTaps> slots;

    JUCE_DECLARE_NON_COPYABLE (TapSet)
};
