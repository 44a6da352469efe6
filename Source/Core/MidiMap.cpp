#include "Core/MidiMap.h"

#include "Core/OutsideNumber.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* bindingTag = "Binding";

// A whole number in lo .. hi, or nothing: the attribute is outside text.
std::optional<int> wholeNumber (const juce::XmlElement& e, const char* attribute, int lo, int hi)
{
    if (!e.hasAttribute (attribute))
        return std::nullopt;
    const auto v = OutsideNumber::read (e.getStringAttribute (attribute));
    if (!std::isfinite (v) || v != std::floor (v) || v < lo || v > hi)
        return std::nullopt;
    return static_cast<int> (v);
}
} // namespace

bool MidiTrigger::isValid() const noexcept
{
    return number >= 0 && number <= 127 && channel >= 1 && channel <= 16;
}

juce::String MidiTrigger::describe() const
{
    const auto where = juce::String (" ") + juce::String::fromUTF8 ("\xc2\xb7") + " Ch " + juce::String (channel);
    if (kind == Kind::controller)
        return "CC " + juce::String (number) + where;
    return "Note " + juce::MidiMessage::getMidiNoteName (number, true, true, 3) + where;
}

MidiMap::MidiMap (std::vector<juce::String> bindableIDs) : ids (std::move (bindableIDs))
{
    jassert (ids.size() < momentaryBit);
}

int MidiMap::indexOf (const juce::String& parameterID) const noexcept
{
    const auto found = std::find (ids.begin(), ids.end(), parameterID);
    return found == ids.end() ? -1 : static_cast<int> (found - ids.begin());
}

bool MidiMap::bind (const MidiBinding& binding)
{
    if (indexOf (binding.parameterID) < 0 || !binding.trigger.isValid())
        return false;

    take (binding);
    publish();
    return true;
}

void MidiMap::take (const MidiBinding& binding)
{
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&] (const MidiBinding& b)
                                    { return b.parameterID == binding.parameterID || b.trigger == binding.trigger; }),
                    bindings.end());
    bindings.push_back (binding);
}

void MidiMap::forget (const juce::String& parameterID)
{
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [&] (const MidiBinding& b) { return b.parameterID == parameterID; }),
                    bindings.end());
    publish();
}

void MidiMap::forgetAll()
{
    bindings.clear();
    publish();
}

void MidiMap::setMomentary (const juce::String& parameterID, bool momentary)
{
    for (auto& b : bindings)
        if (b.parameterID == parameterID)
            b.momentary = momentary;
    publish();
}

std::optional<MidiBinding> MidiMap::bindingFor (const juce::String& parameterID) const
{
    for (const auto& b : bindings)
        if (b.parameterID == parameterID)
            return b;
    return std::nullopt;
}

void MidiMap::replaceWith (const std::vector<MidiBinding>& newBindings)
{
    bindings.clear();
    for (const auto& b : newBindings)
        if (indexOf (b.parameterID) >= 0 && b.trigger.isValid())
            take (b); // later entries win, as binding them one by one would have it
    publish();
}

std::unique_ptr<juce::XmlElement> MidiMap::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (xmlTag);
    for (const auto& b : bindings)
    {
        auto* e = element->createNewChildElement (bindingTag);
        e->setAttribute ("parameter", b.parameterID);
        e->setAttribute ("kind", b.trigger.kind == MidiTrigger::Kind::controller ? "cc" : "note");
        e->setAttribute ("number", b.trigger.number);
        e->setAttribute ("channel", b.trigger.channel);
        e->setAttribute ("mode", b.momentary ? "momentary" : "toggle");
    }
    return element;
}

std::vector<MidiBinding> MidiMap::fromXml (const juce::XmlElement& element)
{
    std::vector<MidiBinding> result;
    if (!element.hasTagName (xmlTag))
        return result;

    for (const auto* e : element.getChildWithTagNameIterator (bindingTag))
    {
        const auto kind = e->getStringAttribute ("kind");
        const auto number = wholeNumber (*e, "number", 0, 127);
        const auto channel = wholeNumber (*e, "channel", 1, 16);
        const auto mode = e->getStringAttribute ("mode");
        if ((kind != "cc" && kind != "note") || !number || !channel || (mode != "momentary" && mode != "toggle"))
            continue;

        MidiBinding b;
        b.parameterID = e->getStringAttribute ("parameter");
        b.trigger = { kind == "cc" ? MidiTrigger::Kind::controller : MidiTrigger::Kind::note, *number, *channel };
        b.momentary = mode == "momentary";
        result.push_back (b);
    }
    return result;
}

size_t MidiMap::slotOf (MidiTrigger::Kind kind, int channel, int number) noexcept
{
    return (size_t)(((kind == MidiTrigger::Kind::note ? 16 : 0) + channel - 1) * 128 + number);
}

MidiMap::Target MidiMap::lookUp (MidiTrigger::Kind kind, int channel, int number) const noexcept
{
    if (channel < 1 || channel > 16 || number < 0 || number > 127)
        return {};
    const auto v = table[slotOf (kind, channel, number)].load (std::memory_order_relaxed);
    if (v == 0)
        return {};
    return { (int)(v & ~momentaryBit) - 1, (v & momentaryBit) != 0 };
}

void MidiMap::publish()
{
    std::array<std::uint8_t, 2 * 16 * 128> next{};
    for (const auto& b : bindings)
        next[slotOf (b.trigger.kind, b.trigger.channel, b.trigger.number)] =
            (std::uint8_t) ((indexOf (b.parameterID) + 1) | (b.momentary ? momentaryBit : 0));
    for (size_t i = 0; i < next.size(); ++i)
        if (table[i].load (std::memory_order_relaxed) != next[i])
            table[i].store (next[i], std::memory_order_relaxed);
}
