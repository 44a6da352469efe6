#pragma once

// Loading the built VST3 and LV2 bundles through the framework's own plug-in hosting, the way a
// DAW sees the plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// One plug-in format as a host reaches it: the format object and the identifier it looks the
// plug-in up by (the bundle folder for VST3, the URI for LV2).
struct HostFormat
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    std::function<juce::String()> identifier;

    bool isVst3() const { return juce::String (name) == "VST3"; }
};

void PrintTo (const HostFormat& format, std::ostream* os);

// Names a parameterised test after its format.
std::string formatName (const ::testing::TestParamInfo<HostFormat>& info);

// VST3 and LV2, each pointing at this build's bundle or the one the environment names
// (KESTROVA_HOST_VST3_BUNDLE, KESTROVA_HOST_LV2_BUNDLE).
std::vector<HostFormat> hostFormats();

// Finds the plug-in once and then makes as many instances as a test needs.
class PluginLoader
{
public:
    explicit PluginLoader (const HostFormat& format);

    bool found() const { return foundPlugin; }

    // A new instance, or nullptr with the host's reason in error.
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, juce::String& error) const;

    juce::PluginDescription description;

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    bool foundPlugin = false;
};

// One instance, made at 48 kHz with blocks of up to 512 samples.
class HostedPlugin
{
public:
    explicit HostedPlugin (const HostFormat& format);

    PluginLoader loader;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

// The VST3 wrapper's program-change parameter ("Program"), which lists the factory presets.
bool isProgramParameter (const juce::AudioProcessorParameter& parameter);

// One of the parameters ("MIDI CC c|n", channel 0..15, controller 0..129) through which the
// framework's VST3 wrapper receives MIDI controllers: VST3 carries no controller events, so a host
// maps each controller to one of them and sends its moves as parameter changes.
bool isEmulatedMidiController (const juce::AudioProcessorParameter& parameter);

// Every parameter of the plug-in itself, without the bypass switch, the program parameter and the
// emulated MIDI controllers the wrapper adds.
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& instance);

// LV2 delivers parameter changes through control ports at the next run, so a block is processed
// after a change before the plug-in is asked about it.
void processOneBlock (juce::AudioPluginInstance& instance);
