#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
namespace
{
// A function-local static is constructed on first use, so it doesn't depend on the initialisation
// order of other globals.
juce::File& storedPluginFile()
{
    static juce::File file;
    return file;
}
} // namespace

void setPluginFile (const juce::File& dll)
{
    storedPluginFile() = dll;
}

juce::File pluginFile()
{
    return storedPluginFile();
}

juce::PluginDescription describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginFile().getFullPathName());

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in class in " << pluginFile().getFullPathName() << ", found "
                      << types.size();
        return {};
    }

    // Returns a copy, because types deletes its descriptions on leaving the function.
    return *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << "could not create the plug-in: " << error;
        return nullptr;
    }

    // Channel counts, rate and block size have to be in place before prepareToPlay.
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

bool isEmulatedMidiController (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    const auto numbers = name.fromFirstOccurrenceOf ("MIDI CC ", false, false);
    const auto channel = numbers.upToFirstOccurrenceOf ("|", false, false);
    const auto controller = numbers.fromFirstOccurrenceOf ("|", false, false);
    return name.startsWith ("MIDI CC ") && channel.isNotEmpty() && controller.isNotEmpty() &&
           channel.containsOnly ("0123456789") && controller.containsOnly ("0123456789") &&
           channel.getIntValue() < 16 && controller.getIntValue() < 130;
}

juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> result;

    for (auto* parameter : plugin.getParameters())
        // The VST3 wrapper's program-change parameter ("Program") lists the factory presets.
        if (parameter != plugin.getBypassParameter() && parameter->getName (100) != "Program" &&
            !isEmulatedMidiController (*parameter))
            result.add (parameter);

    return result;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Searches the unfiltered list, wrapper parameters included; the first exact match wins.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace HostedPlugin
