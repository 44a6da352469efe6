/*
 * Keeps the inactive slot's values and the choice of active slot as one State, while the active
 * slot's values are captured from the live settings whenever they are needed. Switching and
 * copying store a whole new State under the lock, and the XML functions carry it through a host
 * state document. On loading, takeFrom comes first, then the live settings are restored, then
 * restoreFrom runs, because it fills gaps from them.
 */
#include "Core/CompareSlots.h"

#include "Core/OutsideNumber.h"

#include <cmath>

namespace
{
constexpr const char* paramTag = "PARAM";
constexpr const char* activeAttribute = "active";
} // namespace

CompareSlots::CompareSlots (const LiveSettings& s) : settings (s) {}

void CompareSlots::makeBothEqual()
{
    setState ({ Slot::a, SettingsSnapshot::capture (settings) });
}

CompareSlots::Slot CompareSlots::getActiveSlot() const
{
    const juce::ScopedLock scope (lock);
    return state.active;
}

CompareSlots::State CompareSlots::getState() const
{
    const juce::ScopedLock scope (lock);
    return state;
}

void CompareSlots::setState (const State& newState)
{
    const juce::ScopedLock scope (lock);
    state = newState;
}

bool CompareSlots::switchTo (Slot slot)
{
    const auto current = getState();
    if (current.active == slot)
        return false;

    // Captured before applyTo overwrites the live settings, or the slot being left would be lost.
    // The lock is not held meanwhile, since getState returned a copy.
    const auto leaving = SettingsSnapshot::capture (settings);
    current.inactive.applyTo (settings);
    setState ({ slot, leaving });
    return true;
}

void CompareSlots::copyActiveToOther()
{
    setState ({ getActiveSlot(), SettingsSnapshot::capture (settings) });
}

void CompareSlots::appendTo (juce::XmlElement& root) const
{
    const auto kept = getState();

    auto* element = root.createNewChildElement (elementTag);
    element->setAttribute (activeAttribute, kept.active == Slot::b ? "B" : "A");
    for (int i = 0; i < SettingsSnapshot::size; ++i)
    {
        auto* param = element->createNewChildElement (paramTag);
        param->setAttribute ("id", SettingsSnapshot::idAt (i));
        // A NaN the tap set was given by a damaged state can reach a slot; it is written as text that
        // reads back as NaN (and is then skipped), since number formatting is undefined for it.
        const auto value = kept.inactive.values[(size_t)i];
        if (std::isnan (value))
            param->setAttribute ("value", "nan");
        else
            param->setAttribute ("value", (double)value);
    }
}

std::unique_ptr<juce::XmlElement> CompareSlots::takeFrom (juce::XmlElement& root)
{
    std::unique_ptr<juce::XmlElement> copy;
    if (auto* element = root.getChildByName (elementTag))
        copy = std::make_unique<juce::XmlElement> (*element);

    root.deleteAllChildElementsWithTagName (elementTag);
    return copy;
}

void CompareSlots::restoreFrom (const juce::XmlElement* element)
{
    State restored{ Slot::a, SettingsSnapshot::capture (settings) };

    if (element != nullptr)
    {
        if (element->getStringAttribute (activeAttribute) == "B")
            restored.active = Slot::b;

        for (auto* param : element->getChildIterator())
        {
            if (!param->hasTagName (paramTag) || !param->hasAttribute ("value"))
                continue;

            const auto index = SettingsSnapshot::indexOf (param->getStringAttribute ("id"));
            // Text without a number reads as 0 and goes on to legalValue, whereas "1e999" reads as
            // infinity and is skipped below.
            const auto value = (float)OutsideNumber::read (param->getStringAttribute ("value"));
            if (index < 0 || !std::isfinite (value))
                continue;

            // A repeated id overwrites the earlier value, so the last usable one counts.
            restored.inactive.values[(size_t)index] = SettingsSnapshot::legalValue (settings.parameters, index, value);
        }
    }

    // Stored in one go once complete, so getState on another thread does not see a half-restored
    // slot.
    setState (restored);
}
