#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Hands queued parameter changes to the plug-in's processor, as a host's next block would.
void processSilentBlock (juce::AudioPluginInstance& plugin, int blockSize = 512)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}
} // namespace

TEST (WindowsVst3, DescribesItselfAsTheStereoEchoEffect)
{
    const auto description = HostedPlugin::describe();
    EXPECT_EQ (description.name, "Kestrova");
    EXPECT_EQ (description.manufacturerName, "Kestrova");
    EXPECT_EQ (description.version, KESTROVA_EXPECTED_VERSION);
    EXPECT_EQ (description.category, "Fx|Delay|Reverb");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Kestrova");
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 5.79, 0.01); // the default settings' tail
    EXPECT_TRUE (plugin->acceptsMidi());                      // controllers and notes for MIDI learn
    EXPECT_FALSE (plugin->producesMidi());
}

TEST (WindowsVst3, ListsTheParametersInHostOrderWithTheirDefaults)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    // The wrapper adds the host's bypass switch, since the processor has none of its own.
    EXPECT_NE (plugin->getBypassParameter(), nullptr);

    // An empty text is not checked: plain float texts depend on the framework's formatting.
    struct Case
    {
        const char* name;
        const char* defaultText;
        const char* label;
    };
    const Case cases[] = {
        { "Tempo Sync", "On", "" },
        { "Delay Time", "", "ms" },
        { "Note Division", "1/8", "" },
        { "Multi-Tap Sync Lock", "On", "" },
        { "Delay Mode", "Repitch", "" },
        { "Delay Glide", "", "ms" },
        { "Feedback", "50.0%", "" },
        { "Tone", "", "Hz" },
        { "Drive", "", "" },
        { "Ping Pong", "Off", "" },
        { "Reverb Size", "", "" },
        { "Reverb Damping", "", "" },
        { "Reverb Mix", "", "" },
        { "Dry/Wet", "", "" },
        { "Output Gain", "", "dB" },
        { "Filter Type", "Low Pass", "" },
        { "Wow/Flutter", "", "" },
        { "Reverse", "Off", "" },
        { "Freeze", "Off", "" },
        { "Duck", "", "" },
        { "Tone On", "On", "" },
        { "Character On", "Off", "" },
        { "Reverb On", "On", "" },
        { "Reverb Mode", "Off", "" },
        { "Springs", "2", "" },
        { "Spring Tension", "", "" },
        { "Spring Mix", "", "" },
        { "Duck Key", "Input", "" },
        { "Echo Send", "100.0%", "" },
        { "Throw", "Off", "" },
    };

    const auto parameters = HostedPlugin::productParameters (*plugin);
    ASSERT_EQ (parameters.size(), (int)std::size (cases));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = cases[i];
        SCOPED_TRACE (expected.name);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_TRUE (parameter->isAutomatable());

        if (*expected.defaultText != 0)
        {
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        }
    }

    // The host's whole list: those, then the wrapper's "Bypass" and "Program", the only others a
    // host may automate, then (if any) the parameters the wrapper receives MIDI controllers
    // through, none of them automatable.
    const auto& all = plugin->getParameters();
    const int ours = (int)std::size (cases);
    ASSERT_GE (all.size(), ours + 2);
    for (int i = 0; i < ours; ++i)
        EXPECT_EQ (all[i], parameters[i]);
    EXPECT_EQ (all[ours], plugin->getBypassParameter());
    EXPECT_EQ (all[ours]->getName (100), "Bypass");
    EXPECT_EQ (all[ours + 1]->getName (100), "Program");
    for (int i = ours; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i]->getName (100).toStdString());
        EXPECT_EQ (all[i]->isAutomatable(), i < ours + 2);
        if (i >= ours + 2)
        {
            EXPECT_TRUE (HostedPlugin::isEmulatedMidiController (*all[i]));
        }
    }
}

TEST (WindowsVst3, StateSavedByOneInstanceRestoresAnother)
{
    auto source = HostedPlugin::create();
    auto target = HostedPlugin::create();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // Normalised values away from every default; choices and switches land on exact steps.
    struct Change
    {
        const char* name;
        float normalised;
    };
    const Change changes[] = {
        { "Feedback", 0.8f },    { "Note Division", 0.75f }, { "Ping Pong", 1.0f }, { "Tone", 0.3f },
        { "Filter Type", 1.0f }, { "Dry/Wet", 0.6f },        { "Reverb On", 0.0f }, { "Spring Mix", 0.9f },
    };

    for (const auto& change : changes)
        if (auto* parameter = HostedPlugin::findParameter (*source, change.name))
            parameter->setValueNotifyingHost (change.normalised);

    processSilentBlock (*source);
    const auto saved = stateOf (*source);
    ASSERT_GT (saved.getSize(), 0u);

    target->setStateInformation (saved.getData(), (int)saved.getSize());
    processSilentBlock (*target);

    const auto sourceParameters = HostedPlugin::productParameters (*source);
    const auto targetParameters = HostedPlugin::productParameters (*target);
    ASSERT_EQ (sourceParameters.size(), targetParameters.size());

    for (int i = 0; i < sourceParameters.size(); ++i)
    {
        SCOPED_TRACE (sourceParameters[i]->getName (100));
        // The plug-in keeps plain values on their steps, so the restored value may sit a
        // fraction of a step away from the unsnapped one the host sent to the source.
        EXPECT_NEAR (targetParameters[i]->getValue(), sourceParameters[i]->getValue(), 1.0e-4f);
        EXPECT_EQ (targetParameters[i]->getCurrentValueAsText(), sourceParameters[i]->getCurrentValueAsText());
    }

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        if (auto* parameter = HostedPlugin::findParameter (*target, change.name))
        {
            EXPECT_NEAR (parameter->getValue(), change.normalised, 0.002f);
        }
    }

    // The taps travel only inside the state: the restored instance must save the same state.
    EXPECT_EQ (stateOf (*target), saved);
}

// Two seconds of a stereo impulse response at 48 kHz with the default settings.
class WindowsVst3ImpulseResponse : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    // With the default taps, the earliest repeat is tap 1's at 150 ms. A tap delay of D samples
    // returns what was written D - 1 samples earlier.
    static constexpr int firstRepeatSample = (int)(0.150 * sampleRate) - 1;

    void SetUp() override
    {
        auto plugin = HostedPlugin::create (sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), 2);
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

        const int totalSamples = (int)(2.0 * sampleRate);
        output.setSize (2, totalSamples);
        juce::MidiBuffer midi;

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, totalSamples - start);
            juce::AudioBuffer<float> block (2, length);
            block.clear();

            if (start == 0)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, 0, 1.0f);

            plugin->processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, length);
        }
    }

    // The first sample after the dry impulse whose level reaches threshold, or -1.
    int firstSampleAfterTheDryImpulse (int channel, float threshold) const
    {
        for (int i = 1; i < output.getNumSamples(); ++i)
            if (std::abs (output.getSample (channel, i)) >= threshold)
                return i;

        return -1;
    }

    juce::AudioBuffer<float> output;
};

TEST_F (WindowsVst3ImpulseResponse, IsFiniteAndSilentUntilTheFirstRepeat)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        int nonFinite = 0;

        for (int i = 0; i < output.getNumSamples(); ++i)
            if (!std::isfinite (output.getSample (channel, i)))
                ++nonFinite;

        EXPECT_EQ (nonFinite, 0);
        EXPECT_GT (output.getSample (channel, 0), 0.5f) << "the dry impulse did not come through";

        const int firstHeard = firstSampleAfterTheDryImpulse (channel, 1.0e-6f);
        if (firstHeard >= 0)
        {
            EXPECT_GE (firstHeard, firstRepeatSample - 2);
        }
    }
}

// Enabled once the echo engine is in the build: until then the processor passes audio through.
TEST_F (WindowsVst3ImpulseResponse, FirstRepeatLandsOnTheFirstDefaultTap)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        EXPECT_NEAR (firstSampleAfterTheDryImpulse (channel, 0.01f), firstRepeatSample, 2);
    }
}

TEST (WindowsVst3, EditorOpensAndClosesWithoutTouchingTheSettings)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    const auto before = stateOf (*plugin);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        HostedPlugin::pumpMessages (500);

        // The window has one fixed size; at Wine's default 96 dpi the host sees it unscaled.
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 1084);
        EXPECT_EQ (editor->getHeight(), 744);

        editor->setVisible (false);
        editor->removeFromDesktop();
        editor.reset();
        HostedPlugin::pumpMessages (200);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    EXPECT_EQ (stateOf (*plugin), before);
}
