#include "Core/PluginState.h"

#include "Core/CompareSlots.h"
#include "Core/EditHistory.h"
#include "Core/MidiLearn.h"
#include "Core/OutsideNumber.h"
#include "Core/OutsideXml.h"
#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"

#include <cmath>
#include <vector>

namespace PluginState
{
namespace
{
double readValue (const juce::XmlElement& param)
{
    return OutsideNumber::read (param.getStringAttribute ("value"));
}

// The parameter tree made of the document without its "TapStates". The tree takes a parameter's
// value from any child whose "id" names it, whatever the child's tag, so every child's "value" is
// read here and handed to the tree as a number: the framework's own reading of the text never
// runs. A value that is not a finite number would reach the parameter as NaN (the framework's
// range arithmetic does not catch it), so its child is left out.
juce::ValueTree parameterTree (const juce::XmlElement& document)
{
    const juce::Identifier valueId ("value");

    auto tree = juce::ValueTree::fromXml (document);
    std::vector<juce::ValueTree> kept;
    for (auto child : tree)
    {
        if (child.getType().toString().equalsIgnoreCase (tapStatesTag))
            continue;

        const auto& value = child.getProperty (valueId);
        if (value.isString())
        {
            const auto number = OutsideNumber::read (value.toString());
            if (!std::isfinite (number))
                continue;
            child.setProperty (valueId, number, nullptr);
        }
        kept.push_back (child);
    }

    // Rebuilt rather than removed from one by one, which would take time in the square of the
    // number of children.
    tree.removeAllChildren (nullptr);
    for (auto& child : kept)
        tree.appendChild (child, nullptr);
    return tree;
}

// The tree leaves a parameter the document does not name as it was. A state saved before a parameter
// existed holds none of it, and must sound as it did when it was saved: such a parameter is given its
// default instead.
void giveNewerParametersTheirDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    const juce::Identifier idId ("id"), valueId ("value");
    for (const auto* id : ParamIDs::addedLater)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr || tree.getChildWithProperty (idId, juce::String (id)).isValid())
            continue;

        juce::ValueTree child (paramTag);
        child.setProperty (idId, juce::String (id), nullptr);
        child.setProperty (valueId, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        tree.appendChild (child, nullptr);
    }
}

// The tree hands a parameter its restored value only when that differs from its own copy, which it
// keeps snapped to the parameter's steps; a switch that a host left at an unsnapped raw value (0.687,
// which means "on") keeps that raw value when the restored state says "on" too, and the host goes on
// seeing 0.687. So every parameter whose raw value is not exactly what the restored value reads as
// is set to it. The host must see the change: on the message thread through the host notification;
// elsewhere through the parameter's own setter, since its listeners expect the message thread (the
// formats read the values back after a restore themselves, and the LV2 announcer reports them).
void settleRawValues (juce::AudioProcessorValueTreeState& parameters)
{
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    for (auto* base : parameters.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;

        const auto restored = parameter->convertTo0to1 (parameters.getRawParameterValue (parameter->paramID)->load());
        // What the parameter reads back once set to the restored value: floats and choices store
        // their values snapped, so for them this is the value they already hold.
        const auto settled = parameter->convertTo0to1 (parameter->convertFrom0to1 (restored));
        if (parameter->getValue() == settled)
            continue;

        if (onMessageThread)
            parameter->setValueNotifyingHost (restored);
        else
            parameter->setValue (restored);
    }
}

void restoreTaps (TapSet& taps, const juce::XmlElement& tapStates)
{
    for (auto* param : tapStates.getChildIterator())
        if (param->hasTagName (paramTag))
            taps.setTapValue (param->getStringAttribute ("id"), (float)readValue (*param));
}
} // namespace

void save (const LiveSettings& settings, const CompareSlots& slots, juce::MemoryBlock& destData, const MidiLearn* midi)
{
    auto state = settings.parameters.copyState();
    auto xml = state.createXml();
    if (xml == nullptr)
        return;

    auto* tapStates = xml->createNewChildElement (tapStatesTag);
    for (const auto& id : TapValueIds::all())
    {
        auto* param = tapStates->createNewChildElement (paramTag);
        param->setAttribute ("id", id);
        // The tap set keeps a NaN that a damaged state gave it; the framework's number formatting
        // is undefined for NaN, so it is written as the text that reads back as NaN.
        const auto value = settings.taps.getTapValue (id);
        if (std::isnan (value))
            param->setAttribute ("value", "nan");
        else
            param->setAttribute ("value", (double)value);
    }

    slots.appendTo (*xml);
    if (midi != nullptr)
        xml->addChildElement (midi->toXml().release());

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes)
{
    // The framework's envelope: the magic number, the text's length as a signed 32-bit number, the
    // text. A length beyond the data takes only the bytes present.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    return OutsideXml::parseUtf8 (bytes + 8, (size_t)juce::jmin (sizeInBytes - 8, (int)length));
}

void restore (const LiveSettings& settings, CompareSlots& slots, EditHistory& history, const void* data,
              int sizeInBytes, MidiLearn* midi)
{
    auto xml = readDocument (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (settings.parameters.state.getType()))
        return;

    if (auto* tapStates = xml->getChildByName (tapStatesTag))
        restoreTaps (settings.taps, *tapStates);

    // The tree never holds tap elements, so the next save writes exactly one "TapStates".
    // The other A/B slot is no parameter, so it leaves the document before the tree is made.
    const auto compareSlots = CompareSlots::takeFrom (*xml);
    if (auto* map = xml->getChildByName (MidiMap::xmlTag); map != nullptr && midi != nullptr)
        midi->restoreFrom (*map);
    xml->deleteAllChildElementsWithTagName (MidiMap::xmlTag);
    auto tree = parameterTree (*xml);
    giveNewerParametersTheirDefaults (tree, settings.parameters);
    settings.parameters.replaceState (tree);
    settleRawValues (settings.parameters);

    // The other A/B slot last, since a state without one gets the settings just restored. The
    // user's steps were made on settings that are now gone.
    slots.restoreFrom (compareSlots.get());
    history.clearLater();
}
} // namespace PluginState
