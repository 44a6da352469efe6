#pragma once

#include "Core/TapState.h"
#include "Core/TapValueIds.h"
#include "Dsp/EngineSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// The eight echo taps: what the tap timeline edits, presets and the host state store, and the
// engine sounds. The message thread and the host's state thread write it field by field while the
// audio thread reads it, all through atomics. Every write is counted, so the audio thread reads the
// taps again only when one was written.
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

    // The same by slot (0..7) and field, for callers that walk the fields in order.
    void setField (size_t slot, TapValueIds::Field field, float value) noexcept;

    // Every tap as the engine takes it (any thread; no lock, no allocation).
    TapSettingsSet load() const noexcept;

    // The taps into `loaded` when any was written since the write count `seen`, which is then brought
    // up to date; otherwise false and nothing read. For the audio thread, once per block: a write
    // that lands while the taps are being read counts again, so the next call reads them once more.
    bool loadIfChanged (TapSettingsSet& loaded, std::uint32_t& seen) const noexcept;

    // Read-only: writes go through the setters above, which count them.
    const TapState& operator[] (size_t index) const noexcept { return slots[index]; }
    static constexpr size_t size() noexcept { return numTaps; }
    const TapState* begin() const noexcept { return slots.data(); }
    const TapState* end() const noexcept { return slots.data() + numTaps; }

private:
    void noteWrite() noexcept { writes.fetch_add (1, std::memory_order_release); }

    std::array<TapState, numTaps> slots;
    std::atomic<std::uint32_t> writes{ 0 };

    JUCE_DECLARE_NON_COPYABLE (TapSet)
};
