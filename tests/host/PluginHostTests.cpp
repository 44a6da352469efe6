// Loads the built VST3 and LV2 bundles through the framework's own plug-in hosting, the way a
// DAW sees the plug-in.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class PluginHost : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (PluginHost, SeesIdentityAndParameters)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;

    EXPECT_EQ (plugin.description.name, "Kestrova");
    EXPECT_EQ (plugin.description.manufacturerName, "Kestrova");
    EXPECT_FALSE (plugin.description.isInstrument);
    EXPECT_EQ (plugin.instance->getName(), "Kestrova");

    // The 30 parameters, then the wrapper's own bypass switch and, in VST3, its program-change
    // parameter for the factory presets: the only ones a host may automate. The VST3 host keeps our
    // order; the LV2 host lists ports in its own order, so there only the names are compared.
    const juce::StringArray expected{ "Tempo Sync",  "Delay Time",     "Note Division", "Multi-Tap Sync Lock",
                                      "Delay Mode",  "Delay Glide",    "Feedback",      "Tone",
                                      "Drive",       "Ping Pong",      "Reverb Size",   "Reverb Damping",
                                      "Reverb Mix",  "Dry/Wet",        "Output Gain",   "Filter Type",
                                      "Wow/Flutter", "Reverse",        "Freeze",        "Duck",
                                      "Tone On",     "Character On",   "Reverb On",     "Reverb Mode",
                                      "Springs",     "Spring Tension", "Spring Mix",    "Duck Key",
                                      "Echo Send",   "Throw" };
    const auto& parameters = plugin.instance->getParameters();

    if (GetParam().isVst3())
    {
        // After them the wrapper lists the parameters it receives MIDI controllers through (VST3
        // has no controller events), if it lists any: none of them automatable.
        ASSERT_GE (parameters.size(), expected.size() + 2);
        juce::StringArray seen;
        for (int i = 0; i < expected.size() + 2; ++i)
            seen.add (parameters[i]->getName (100));
        auto expectedWithWrapper = expected;
        expectedWithWrapper.addArray ({ "Bypass", "Program" });
        EXPECT_EQ (seen, expectedWithWrapper);

        int emulated = 0;
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& parameter = *parameters[i];
            SCOPED_TRACE (parameter.getName (100).toStdString());
            EXPECT_EQ (parameter.isAutomatable(), i < expected.size() + 2);
            if (i >= expected.size() + 2)
            {
                EXPECT_TRUE (isEmulatedMidiController (parameter));
                ++emulated;
            }
        }
        std::cout << "the VST3 host lists " << parameters.size() << " parameters, " << emulated
                  << " of them emulated MIDI controllers\n";
    }
    else
    {
        juce::StringArray seen;
        for (auto* p : parameters)
        {
            seen.add (p->getName (100));
            EXPECT_TRUE (p->isAutomatable()) << p->getName (100);
        }
        seen.removeString ("Bypass");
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
    if (GetParam().isVst3())
        EXPECT_NEAR (findParameter (*second.instance, "Feedback")->getValue(), 0.9f, 1e-3f);

    juce::MemoryBlock again;
    second.instance->getStateInformation (again);
    juce::MemoryBlock firstAgain;
    first.instance->getStateInformation (firstAgain);
    EXPECT_EQ (again, firstAgain);
}

// What a validator does: take the state, move one parameter from the host to some raw value, restore
// the state, and read the host's view of the parameter back: it must be exactly the restored value,
// also for a switch moved to a raw value on the same side (0.687 still means "on").
TEST_P (PluginHost, RestoredStateLeavesTheHostSeeingTheRestoredValues)
{
    // The framework's LV2 host keeps its own view of the values and does not refresh it after a
    // restore, whatever the plug-in does.
    if (!GetParam().isVst3())
        GTEST_SKIP() << "the LV2 host does not re-read parameters after a restore";

    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& instance = *plugin.instance;

    findParameter (instance, "Tone On")->setValueNotifyingHost (1.0f);
    findParameter (instance, "Ping Pong")->setValueNotifyingHost (0.0f);
    processOneBlock (instance);
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    for (auto* parameter : pluginParameters (instance))
    {
        const auto name = parameter->getName (100);
        const auto saved = parameter->getValue();
        for (const float raw : { 0.3137f, 0.6873f, 0.98f })
        {
            SCOPED_TRACE (name + " at " + juce::String (raw));
            parameter->setValueNotifyingHost (raw);
            processOneBlock (instance);
            instance.setStateInformation (state.getData(), (int)state.getSize());
            EXPECT_NEAR (parameter->getValue(), saved, 1e-6f);
        }
    }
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

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (hostFormats()),
                          [] (const auto& info) { return std::string (info.param.name); });
