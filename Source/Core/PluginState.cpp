#include "Core/PluginState.h"

#include "Core/CompareSlots.h"
#include "Core/KestrovaAudioProcessor.h"
#include "Core/OutsideNumber.h"
#include "Core/OutsideXml.h"
#include "Core/TapValueIds.h"

#include <cmath>

namespace PluginState
{
namespace
{
double readValue (const juce::XmlElement& param)
{
    return OutsideNumber::read (param.getStringAttribute ("value"));
}

// A parameter value that is not a finite number would reach the parameter as NaN (the framework's
// range arithmetic does not catch it), so such elements are dropped before the tree sees them. The
// tree takes a parameter's value from any child whose "id" names it, whatever the child's tag, so
// every child is screened, not only "PARAM" ones. The tree reads the others itself, so an overlong
// exponent is limited in the text it gets.
void screenParameterValues (juce::XmlElement& root)
{
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasAttribute ("value"))
        {
            if (!std::isfinite (readValue (*child)))
                root.removeChildElement (child, true);
            else
            {
                const auto text = child->getStringAttribute ("value");
                const auto safe = OutsideNumber::withSafeExponent (text);
                if (safe != text)
                    child->setAttribute ("value", safe);
            }
        }
        child = next;
    }
}

void restoreTaps (KestrovaAudioProcessor& processor, const juce::XmlElement& tapStates)
{
    for (auto* param : tapStates.getChildIterator())
        if (param->hasTagName (paramTag))
            processor.setTapValue (param->getStringAttribute ("id"), (float)readValue (*param));
}
} // namespace

void save (KestrovaAudioProcessor& processor, juce::MemoryBlock& destData)
{
    auto state = processor.parameters.copyState();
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
        const auto value = processor.getTapValue (id);
        if (std::isnan (value))
            param->setAttribute ("value", "nan");
        else
            param->setAttribute ("value", (double)value);
    }

    processor.compareSlots.appendTo (*xml);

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

    return OutsideXml::parseUtf8 (bytes + 8, juce::jmin (sizeInBytes - 8, (int)length));
}

void restore (KestrovaAudioProcessor& processor, const void* data, int sizeInBytes)
{
    auto xml = readDocument (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (processor.parameters.state.getType()))
        return;

    if (auto* tapStates = xml->getChildByName (tapStatesTag))
        restoreTaps (processor, *tapStates);

    // The tree never holds tap elements, so the next save writes exactly one "TapStates".
    xml->deleteAllChildElementsWithTagName (tapStatesTag);
    const auto compareSlots = CompareSlots::takeFrom (*xml);
    screenParameterValues (*xml);

    processor.parameters.replaceState (juce::ValueTree::fromXml (*xml));

    // The other A/B slot last, since a state without one gets the settings just restored. The
    // user's steps were made on settings that are now gone.
    processor.compareSlots.restoreFrom (compareSlots.get());
    processor.editHistory.clearLater();
}
} // namespace PluginState
