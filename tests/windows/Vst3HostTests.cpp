/*
 * Checks the built plug-in as a host meets it through JUCE's VST3 hosting: its description,
 * parameter list, saved state, rendered audio and editor window. The tests take their instances
 * from HostedPlugin::create, which hands them over already prepared, so processBlock can be called
 * straight away. It returns null after recording a failure, hence the assertion on each pointer
 * before its first use. Instances are not shared between tests; what they have in common is the
 * plug-in path kept by HostedPlugin, which must be set before they run.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Returns the state as a block of its own, so two states can be kept and compared byte for byte.
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Hands queued parameter changes to the plug-in's processor, as a host's next block would.
void processSilentBlock (juce::AudioPluginInstance& plugin, int blockSize = 512)
{
    // Two channels and 512 samples match the layout and block size that create prepares by
    // default. A plug-in prepared for smaller blocks needs a matching blockSize here.
    juce::AudioBuffer<float> buffer (2, blockSize);
    // A new AudioBuffer holds uninitialised memory, so without this the block would not be silent.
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
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Delay|Reverb");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    // The checks above use what scanning the file reports; those below ask a live instance, since
    // the two answers come by different routes.
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Kestrova");
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 4.0);
    EXPECT_FALSE (plugin->acceptsMidi());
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
    // The row number is the expected host position: row i is compared with parameter i, so a
    // parameter added or moved in the middle shifts all the rows after it.
    const Case cases[] = {
        { "Tempo Sync", "On", "" },          { "Delay Time", "", "ms" },
        { "Note Division", "1/8", "" },      { "Multi-Tap Sync Lock", "On", "" },
        { "Delay Mode", "Repitch", "" },     { "Delay Glide", "", "ms" },
        { "Feedback", "50.0%", "" },         { "Tone", "", "Hz" },
        { "Drive", "", "" },                 { "Ping Pong", "Off", "" },
        { "Reverb Size", "", "" },           { "Reverb Damping", "", "" },
        { "Reverb Mix", "", "" },            { "Dry/Wet", "", "" },
        { "Output Gain", "", "dB" },         { "Filter Type", "Low Pass", "" },
        { "Wow/Flutter", "", "" },           { "Reverse", "Off", "" },
        { "Freeze", "Off", "" },             { "Duck", "", "" },
        { "Tone On", "On", "" },             { "Character On", "Off", "" },
        { "Reverb On", "On", "" },           { "Reverb Mode", "Off", "" },
        { "Springs", "2", "" },              { "Spring Tension", "", "" },
        { "Spring Mix", "", "" },
    };

    const auto parameters = HostedPlugin::productParameters (*plugin);
    // Stops the test on a mismatch, because the loop runs to parameters.size() and would read past
    // the end of cases if there were more parameters than rows.
    ASSERT_EQ (parameters.size(), (int) std::size (cases));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = cases[i];
        SCOPED_TRACE (expected.name);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_TRUE (parameter->isAutomatable());

        // Looks at the first character, which is the terminator for "". The "Delay Time" row, for
        // example, checks the name, the "ms" label and automation but no value text.
        if (*expected.defaultText != 0)
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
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
        { "Feedback", 0.8f },  { "Note Division", 0.75f }, { "Ping Pong", 1.0f },
        { "Tone", 0.3f },      { "Filter Type", 1.0f },    { "Dry/Wet", 0.6f },
        { "Reverb On", 0.0f }, { "Spring Mix", 0.9f },
    };

    // A name that isn't found has already been recorded as a failure by findParameter; the null
    // check only keeps the remaining changes going.
    for (const auto& change : changes)
        if (auto* parameter = HostedPlugin::findParameter (*source, change.name))
            parameter->setValueNotifyingHost (change.normalised);

    // Has to come before the state is read, so that the changes above have reached the processor
    // that writes it.
    processSilentBlock (*source);
    const auto saved = stateOf (*source);
    ASSERT_GT (saved.getSize(), 0u);

    target->setStateInformation (saved.getData(), (int) saved.getSize());
    // The target gets a block too before its values are read and its state is saved again below.
    processSilentBlock (*target);

    const auto sourceParameters = HostedPlugin::productParameters (*source);
    const auto targetParameters = HostedPlugin::productParameters (*target);
    // The loop indexes both lists with one counter, so it needs them to be equally long.
    ASSERT_EQ (sourceParameters.size(), targetParameters.size());

    for (int i = 0; i < sourceParameters.size(); ++i)
    {
        SCOPED_TRACE (sourceParameters[i]->getName (100));
        // Compares the instances with each other across the whole list, which also covers
        // parameters that were left alone. On its own it would pass if the changes had never taken
        // effect in either instance.
        EXPECT_NEAR (targetParameters[i]->getValue(), sourceParameters[i]->getValue(), 1.0e-6f);
        EXPECT_EQ (targetParameters[i]->getCurrentValueAsText(), sourceParameters[i]->getCurrentValueAsText());
    }

    // Shows that the changes really arrived in the target. The tolerance is wider than above to
    // allow for values being rounded on the way: 0.8 for "Feedback" may come back as anything from
    // 0.798 to 0.802.
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        if (auto* parameter = HostedPlugin::findParameter (*target, change.name))
            EXPECT_NEAR (parameter->getValue(), change.normalised, 0.002f);
    }

    // The taps travel only inside the state: the restored instance must save the same state.
    EXPECT_EQ (stateOf (*target), saved);
}

TEST (WindowsVst3, ProcessesAnImpulseIntoFiniteAudio)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto plugin = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getTotalNumInputChannels(), 2);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // Two seconds of audio: an impulse on both channels at the start, then silence.
    const int totalSamples = (int) (2.0 * sampleRate);
    juce::AudioBuffer<float> output (2, totalSamples);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        // 96000 samples are not a multiple of 512: after 187 full blocks, start is 95744 and the
        // last block has 256 samples. This also exercises a block shorter than the prepared size.
        const int length = juce::jmin (blockSize, totalSamples - start);
        juce::AudioBuffer<float> block (2, length);
        block.clear();

        if (start == 0)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, 0, 1.0f);

        // Works in place: the block goes in as input and holds the output afterwards, which is why
        // it is copied out before the next round.
        plugin->processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto* samples = output.getReadPointer (channel);
        int nonFinite = 0;
        double energy = 0.0;

        for (int i = 0; i < totalSamples; ++i)
        {
            // Non-finite samples are counted but kept out of the sum, since a single NaN would
            // turn the whole energy into NaN and hide the second result.
            if (! std::isfinite (samples[i]))
                ++nonFinite;
            else
                energy += (double) samples[i] * samples[i];
        }

        EXPECT_EQ (nonFinite, 0);
        // The limit equals the energy of one sample at 0.001, while a full-level impulse alone has
        // an energy of 1.0. It tells sound from silence and says nothing about when the echoes
        // arrive.
        EXPECT_GT (energy, 1.0e-6) << "the impulse did not come through";
    }
}

TEST (WindowsVst3, EditorOpensAndClosesWithoutTouchingTheSettings)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    const auto before = stateOf (*plugin);

    // The second round checks that the editor can be opened again after it has been closed and
    // deleted.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // The caller owns the returned editor. While one is active, createEditorIfNeeded returns
        // that same object, so it must be deleted before the next round to get a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // Showing a window needs messages to be dispatched, and the test itself occupies the
        // message thread.
        HostedPlugin::pumpMessages (500);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

        editor->setVisible (false);
        editor->removeFromDesktop();
        // Deletes the editor while its processor is still alive, then lets pending messages run
        // before checking that the plug-in no longer knows of it.
        editor.reset();
        HostedPlugin::pumpMessages (200);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    EXPECT_EQ (stateOf (*plugin), before);
}
