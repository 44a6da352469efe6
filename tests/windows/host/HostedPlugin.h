#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The built VST3 as a Windows host sees it: the DLL inside the bundle, loaded through the
// framework's VST3 hosting.
namespace HostedPlugin
{
// Set once by main from the command line.
void setPluginFile (const juce::File& dll);
juce::File pluginFile();

juce::PluginDescription describe();

// A fresh instance, prepared for stereo blocks of blockSize samples at sampleRate.
std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512);

// One of the parameters ("MIDI CC c|n") through which the wrapper receives MIDI controllers: VST3
// carries no controller events, so hosts send them as changes of these.
bool isEmulatedMidiController (const juce::AudioProcessorParameter& parameter);

// The host-facing parameters of the product, in host order: without the wrapper's own bypass
// switch, program parameter and emulated MIDI controllers.
juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioPluginInstance& plugin);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// Runs the message loop, so that windows and asynchronous updates get their turn.
void pumpMessages (int milliseconds);
} // namespace HostedPlugin
