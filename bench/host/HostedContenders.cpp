#include "HostedContenders.h"

namespace HostedContenders
{
namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                 int maxBlockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = format.getName() + " plug-in not found: " + identifier;
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, maxBlockSize, error);
    if (instance == nullptr)
        return nullptr;

    // The main buses; any others (a side chain) stay as the plug-in starts them.
    const auto stereo = juce::AudioChannelSet::stereo();
    auto layout = instance->getBusesLayout();
    if (!layout.inputBuses.isEmpty())
        layout.getChannelSet (true, 0) = stereo;
    if (!layout.outputBuses.isEmpty())
        layout.getChannelSet (false, 0) = stereo;
    if (!instance->setBusesLayout (layout))
    {
        error = found[0]->name + " has no stereo layout";
        return nullptr;
    }
    instance->prepareToPlay (sampleRate, maxBlockSize);
    return instance;
}

// The VST3 host keeps the component's state as base64 text in an XML document: the plug-in's own
// block (the framework's envelope: magic number, text length, text and its terminating zero) with
// the wrapper's trailer after it.
constexpr const char* componentTag = "IComponent";

// The saved state in its three parts, so that one can be changed and the rest put back as it was.
// A null plugin marks a failed read.
struct Vst3State
{
    std::unique_ptr<juce::XmlElement> document;
    std::unique_ptr<juce::XmlElement> plugin;
    juce::MemoryBlock trailer;
};

Vst3State readVst3State (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    Vst3State state;
    state.document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    auto* component = state.document != nullptr ? state.document->getChildByName (componentTag) : nullptr;
    juce::MemoryBlock bytes;
    // The first 8 bytes hold the magic number and the text length, which is read below at offset
    // 4.
    if (component == nullptr || !bytes.fromBase64Encoding (component->getAllSubText()) || bytes.getSize() < 8)
        return {};

    state.plugin = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int)bytes.getSize());
    // With a text length of 100 the block takes 8 + 100 + 1 = 109 bytes; out of 150 bytes, the
    // last 41 are then the trailer.
    const auto textLength = (size_t)juce::ByteOrder::littleEndianInt (bytes.begin() + 4);
    const auto blockLength = 8 + textLength + 1;
    // Checked before the subtraction below, which is unsigned and would wrap round to a huge
    // trailer size.
    if (state.plugin == nullptr || blockLength > bytes.getSize())
        return {};
    state.trailer = juce::MemoryBlock (bytes.begin() + blockLength, bytes.getSize() - blockLength);
    return state;
}

// The PARAM element of an ID, among the parameters or in the tap set.
juce::XmlElement* findValue (juce::XmlElement& plugin, const juce::String& id)
{
    // Direct children are searched first, so a parameter wins over a tap value with the same ID. A
    // state without the tap set gives a null second parent, which is skipped.
    for (auto* parent : { &plugin, plugin.getChildByName ("TapStates") })
        if (parent != nullptr)
            if (auto* element = parent->getChildByAttribute ("id", id))
                return element;
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, int maxBlockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    return load (format, bundle.getFullPathName(), maxBlockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, int maxBlockSize, juce::String& error)
{
    juce::LV2PluginFormat format;
    return load (format, uri, maxBlockSize, error);
}

bool setKestrovaState (juce::AudioPluginInstance& kestrova, const std::map<juce::String, float>& values)
{
    auto state = readVst3State (kestrova);
    if (state.plugin == nullptr)
        return false;

    // All edits go to the parsed copy, so an unknown ID returns before the instance has been
    // changed.
    for (const auto& [id, value] : values)
    {
        auto* element = findValue (*state.plugin, id);
        if (element == nullptr)
            return false;
        element->setAttribute ("value", (double)value);
    }

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*state.plugin, bytes);
    // copyXmlToBinary writes a new length for the edited text; the trailer follows unchanged,
    // where readVst3State will look for it.
    bytes.append (state.trailer.getData(), state.trailer.getSize());
    // Not null here: readVst3State fills plugin only after it has found this element.
    auto* component = state.document->getChildByName (componentTag);
    // The old text must go first, since the reader joins all the text below this element into one
    // base64 string.
    component->deleteAllChildElements();
    component->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*state.document, hostState);
    kestrova.setStateInformation (hostState.getData(), (int)hostState.getSize());

    // What the plug-in saves now must hold every value given.
    const auto check = readVst3State (kestrova);
    if (check.plugin == nullptr)
        return false;
    for (const auto& [id, value] : values)
    {
        const auto* element = findValue (*check.plugin, id);
        // The tolerance is absolute, in the value's own unit: 375.00005 passes for 375, while
        // 374.9 fails, as would a value the plug-in had clamped.
        if (element == nullptr || std::abs (element->getDoubleAttribute ("value") - value) > 1.0e-4)
            return false;
    }
    return true;
}

bool setParametersByText (juce::AudioPluginInstance& instance, const std::map<juce::String, juce::String>& values,
                          juce::String& error)
{
    // The map yields names in sorted order, not in the order the caller listed them. On an unknown
    // name, the parameters set before it keep their new values.
    for (const auto& [name, text] : values)
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                parameter = p;

        if (parameter == nullptr)
        {
            error = instance.getName() + " has no parameter \"" + name + "\"";
            return false;
        }
        // getValueForText gives the normalised 0 to 1 value that setValueNotifyingHost expects.
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }
    return true;
}
} // namespace HostedContenders
