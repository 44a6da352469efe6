#include "HostedPlugin.h"

#include <cstdlib>

namespace
{
// Where the bundles are: this build's, unless KESTROVA_HOST_VST3_BUNDLE or KESTROVA_HOST_LV2_BUNDLE
// name others (the package test points them at the installed ones under /usr/lib).
juce::File bundleFromEnvironment (const char* variable, const juce::File& builtBundle)
{
    const auto* overridden = std::getenv (variable);
    return overridden != nullptr && *overridden != 0 ? juce::File (overridden) : builtBundle;
}

juce::File vst3Bundle()
{
    // The binary sits in Kestrova.vst3/Contents/<arch>/; hosts are given the bundle folder.
    return bundleFromEnvironment ("KESTROVA_HOST_VST3_BUNDLE",
                                  juce::File (KESTROVA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory());
}

// The LV2 host looks up plug-ins by URI in ~/.lv2 and then in the system folders. A private HOME
// makes sure the test loads the bundle it means, not a copy in the user's folder: its .lv2 links to
// the bundle, unless that lies in a system folder already, where the host must find it by itself.
void pointLv2HostAtBundle()
{
    static const juce::TemporaryFile home;
    const auto lv2Folder = home.getFile().getChildFile (".lv2");
    if (!lv2Folder.isDirectory())
    {
        lv2Folder.createDirectory();
        const auto bundle = bundleFromEnvironment ("KESTROVA_HOST_LV2_BUNDLE", juce::File (KESTROVA_LV2_BUNDLE));
        const auto folder = bundle.getParentDirectory().getFullPathName();
        if (folder != "/usr/lib/lv2" && folder != "/usr/local/lib/lv2")
            bundle.createSymbolicLink (lv2Folder.getChildFile ("Kestrova.lv2"), true);
    }
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
}
} // namespace

void PrintTo (const HostFormat& format, std::ostream* os)
{
    *os << format.name;
}

std::string formatName (const ::testing::TestParamInfo<HostFormat>& info)
{
    return info.param.name;
}

std::vector<HostFormat> hostFormats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
          [] { return vst3Bundle().getFullPathName(); } },
        { "LV2",
          []
          {
              pointLv2HostAtBundle();
              return std::make_unique<juce::LV2PluginFormat>();
          },
          [] { return juce::String (KESTROVA_LV2_URI); } },
    };
}

PluginLoader::PluginLoader (const HostFormat& hostFormat) : format (hostFormat.create())
{
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, hostFormat.identifier());
    if (found.isEmpty())
        return;

    description = *found[0];
    foundPlugin = true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::create (double sampleRate, int blockSize,
                                                                 juce::String& error) const
{
    if (!foundPlugin)
    {
        error = "the plug-in was not found";
        return nullptr;
    }
    return format->createInstanceFromDescription (description, sampleRate, blockSize, error);
}

HostedPlugin::HostedPlugin (const HostFormat& format) : loader (format), description (loader.description)
{
    instance = loader.create (48000.0, 512, loadError);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

bool isProgramParameter (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (100) == "Program";
}

bool isEmulatedMidiController (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    if (!name.startsWith ("MIDI CC "))
        return false;
    const auto numbers = name.fromFirstOccurrenceOf ("MIDI CC ", false, false);
    const auto channel = numbers.upToFirstOccurrenceOf ("|", false, false);
    const auto controller = numbers.fromFirstOccurrenceOf ("|", false, false);
    return numbers.contains ("|") && channel.containsOnly ("0123456789") && controller.containsOnly ("0123456789") &&
           channel.isNotEmpty() && controller.isNotEmpty() && channel.getIntValue() < 16 &&
           controller.getIntValue() < 130;
}

std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter() && p->getName (100) != "Bypass" && !isProgramParameter (*p) &&
            !isEmulatedMidiController (*p))
            result.push_back (p);
    return result;
}

void processOneBlock (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}
