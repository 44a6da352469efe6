// Loads the built VST3 and LV2 bundles through the framework's own plug-in hosting, the way a
// DAW sees the plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
juce::File vst3Bundle()
{
    // The binary sits in Kestrova.vst3/Contents/<arch>/; hosts are given the bundle folder.
    return juce::File (KESTROVA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

// The LV2 host looks up plug-ins by URI in the standard folders under $HOME. A private HOME whose
// .lv2 links to the freshly built bundle makes sure the test loads this build, not an installed one.
void pointLv2HostAtBuiltBundle()
{
    static const juce::TemporaryFile home;
    const auto lv2Folder = home.getFile().getChildFile (".lv2");
    if (!lv2Folder.isDirectory())
    {
        lv2Folder.createDirectory();
        juce::File (KESTROVA_LV2_BUNDLE).createSymbolicLink (lv2Folder.getChildFile ("Kestrova.lv2"), true);
    }
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
}

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    std::function<juce::String()> identifier;
};

// LV2 delivers parameter changes through control ports at the next run, so a block is processed
// after a change before the plug-in is asked about it.
void processOneBlock (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

void PrintTo (const Format& format, std::ostream* os)
{
    *os << format.name;
}

std::vector<Format> formats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
          [] { return vst3Bundle().getFullPathName(); } },
        { "LV2",
          []
          {
              pointLv2HostAtBuiltBundle();
              return std::make_unique<juce::LV2PluginFormat>();
          },
          [] { return juce::String (KESTROVA_LV2_URI); } },
    };
}

class HostedPlugin
{
public:
    explicit HostedPlugin (const Format& f) : format (f.create())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, f.identifier());
        if (found.isEmpty())
            return;
        description = *found[0];

        juce::String error;
        instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        loadError = error;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
};

class PluginHost : public ::testing::TestWithParam<Format>
{
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}
} // namespace

TEST_P (PluginHost, SeesIdentityAndParameters)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;

    EXPECT_EQ (plugin.description.name, "Kestrova");
    EXPECT_EQ (plugin.description.manufacturerName, "Kestrova");
    EXPECT_FALSE (plugin.description.isInstrument);
    EXPECT_EQ (plugin.instance->getName(), "Kestrova");

    // The 27 parameters plus the wrapper's own bypass switch. The VST3 host keeps our order; the
    // LV2 host lists ports in its own order, so there only the names are compared.
    const juce::StringArray expected{ "Tempo Sync",  "Delay Time",     "Note Division", "Multi-Tap Sync Lock",
                                      "Delay Mode",  "Delay Glide",    "Feedback",      "Tone",
                                      "Drive",       "Ping Pong",      "Reverb Size",   "Reverb Damping",
                                      "Reverb Mix",  "Dry/Wet",        "Output Gain",   "Filter Type",
                                      "Wow/Flutter", "Reverse",        "Freeze",        "Duck",
                                      "Tone On",     "Character On",   "Reverb On",     "Reverb Mode",
                                      "Springs",     "Spring Tension", "Spring Mix" };
    juce::StringArray seen;
    for (auto* p : plugin.instance->getParameters())
        seen.add (p->getName (100));
    seen.removeString ("Bypass");

    if (juce::String (GetParam().name) == "VST3")
        EXPECT_EQ (seen, expected);
    else
    {
        seen.sort (false);
        auto sortedExpected = expected;
        sortedExpected.sort (false);
        EXPECT_EQ (seen, sortedExpected);
    }
}

TEST_P (PluginHost, StateMovesBetweenInstances)
{
    HostedPlugin first (GetParam());
    HostedPlugin second (GetParam());
    ASSERT_NE (first.instance, nullptr) << first.loadError;
    ASSERT_NE (second.instance, nullptr) << second.loadError;

    juce::MemoryBlock defaults;
    first.instance->getStateInformation (defaults);

    auto* feedback = findParameter (*first.instance, "Feedback");
    ASSERT_NE (feedback, nullptr);
    feedback->setValueNotifyingHost (0.9f);
    processOneBlock (*first.instance);

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_NE (state, defaults);

    second.instance->setStateInformation (state.getData(), (int)state.getSize());
    // The framework's LV2 host does not refresh its view of the parameters after a state restore;
    // there the state read back below proves the transfer.
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_NEAR (findParameter (*second.instance, "Feedback")->getValue(), 0.9f, 1e-3f);

    juce::MemoryBlock again;
    second.instance->getStateInformation (again);
    juce::MemoryBlock firstAgain;
    first.instance->getStateInformation (firstAgain);
    EXPECT_EQ (again, firstAgain);
}

TEST_P (PluginHost, ProcessesAudio)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;

    auto& p = *plugin.instance;
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        if (block == 0)
        {
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
        }
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (s));
                peak = std::max (peak, std::abs (s));
            }
    }
    p.releaseResources();
    EXPECT_GT (peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (formats()),
                          [] (const auto& info) { return std::string (info.param.name); });
