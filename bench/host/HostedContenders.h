#pragma once

// The plug-ins of the host-level A/B benchmark, loaded and set up through the framework's own
// plug-in hosting, as a DAW loads them: the built Kestrova VST3, the floor VST3 and Debian's LV2 peers.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace HostedContenders
{
constexpr double sampleRate = 48000.0;

// An instance of the VST3 bundle at the path or of the LV2 plug-in with the URI, prepared for
// 48 kHz stereo blocks of up to maxBlockSize frames; nullptr with the host's reason in error.
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, int maxBlockSize, juce::String& error);
std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, int maxBlockSize, juce::String& error);

// Kestrova's settings as plain parameter values by parameter ID and tap values by tap value ID
// ("tap3Enabled", ...), written into the plug-in's state the way a host restores a project. Returns
// false when the state could not be read or did not take the values.
bool setKestrovaState (juce::AudioPluginInstance& kestrova, const std::map<juce::String, float>& values);

// Sets parameters by name to the value a text names, as a host's generic editor does ("Plain",
// "375"). Returns false, with the culprit in error, when a name is unknown.
bool setParametersByText (juce::AudioPluginInstance& instance, const std::map<juce::String, juce::String>& values,
                          juce::String& error);
} // namespace HostedContenders
