#pragma once

#include "Core/LiveSettings.h"
#include "Core/SettingsSnapshot.h"

#include <juce_core/juce_core.h>

#include <memory>

// A/B compare: two complete settings slots. The active slot is always the live settings (the
// parameters and the tap set), so everything else (the engine, presets, the host state's existing
// keys) keeps working on it unchanged; this object keeps the other slot and which one is active.
//
// In the host state the slot being kept here travels as one extra child element of the root:
//
//     ABCompare active="A" | "B"
//       PARAM id=syncEnabled value=...     (the inactive slot's 30 parameters, then 32 tap values)
//
// It has no "id" or "value" attribute of its own and its PARAMs are not children of the root, so a
// reader that does not know it leaves every parameter and tap as the rest of the document says.
//
// Switching and copying run on the message thread; the state operations may run on the host's
// thread, so the kept slot is guarded by a lock of its own (never taken by the audio thread).
class CompareSlots
{
public:
    enum class Slot
    {
        a,
        b
    };

    struct State
    {
        Slot active = Slot::a;
        SettingsSnapshot inactive; // the slot that is not active

        bool operator== (const State& other) const noexcept
        {
            return active == other.active && inactive == other.inactive;
        }
        bool operator!= (const State& other) const noexcept { return !(*this == other); }
    };

    static constexpr const char* elementTag = "ABCompare";

    explicit CompareSlots (const LiveSettings& settings);

    // A active, and B holding the current settings: both slots equal.
    void makeBothEqual();

    Slot getActiveSlot() const;
    State getState() const;
    void setState (const State& newState);

    // Keeps the current settings in the active slot, loads the other slot's settings and makes it
    // the active one. Returns false (and changes nothing) when slot is already active.
    // Message thread only.
    bool switchTo (Slot slot);

    // The other slot becomes a copy of the current settings. Message thread only.
    void copyActiveToOther();

    // Appends the ABCompare element to a host state document.
    void appendTo (juce::XmlElement& root) const;

    // Removes every ABCompare element from a host state document and returns a copy of the first,
    // or nullptr when there is none, so the parameter tree never holds one.
    static std::unique_ptr<juce::XmlElement> takeFrom (juce::XmlElement& root);

    // After the rest of a host state has been restored: the other slot from element, starting from
    // the restored settings, so an ID it lacks (or the whole element, when element is nullptr) gives
    // that value of the active slot. Values that are not finite numbers, and unknown IDs, are
    // skipped; parameter values are snapped and limited as the parameter would store them.
    void restoreFrom (const juce::XmlElement* element);

private:
    const LiveSettings settings;
    juce::CriticalSection lock;
    State state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareSlots)
};
