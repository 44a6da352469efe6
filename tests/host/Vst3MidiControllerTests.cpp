// MIDI controllers as VST3 hosts send them. VST3 carries no controller events: a host asks the
// plug-in (IMidiMapping) which parameter stands for each controller on each channel and sends the
// controller's moves as changes of that parameter in the process call; the framework's wrapper
// turns them back into controller events (value * 128, at most 127) for the plug-in's MIDI learn.
// The framework's VST3 hosting lists those parameters ("MIDI CC c|n", channel from 0) and sends
// a value set on one as a parameter change in the next process call, as a DAW would.

#include "HostState.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The state's controller map: CC 21 on channel 1 moves Feedback (0 .. 130 %), CC 22 on channel 1
// Ping Pong (a switch) and CC 7 on channel 10 Dry/Wet.
const char* const bindings[][3] = { { "feedback", "21", "1" }, { "pingPong", "22", "1" }, { "dryWet", "7", "10" } };

juce::MemoryBlock withControllerMap (const juce::MemoryBlock& block)
{
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (document == nullptr)
        return {};
    document->deleteAllChildElementsWithTagName ("MidiMap");
    auto* map = document->createNewChildElement ("MidiMap");
    for (const auto& [parameter, number, channel] : bindings)
    {
        auto* binding = map->createNewChildElement ("Binding");
        binding->setAttribute ("parameter", parameter);
        binding->setAttribute ("kind", "cc");
        binding->setAttribute ("number", number);
        binding->setAttribute ("channel", channel);
        binding->setAttribute ("mode", "toggle");
    }
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*document, result);
    return result;
}

// Processes blocks and runs the message loop (the plug-in hands MIDI moves to the host from its
// message thread) until the parameter holds the value, or 2 s have passed; returns what it holds.
float settle (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter, float expected)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 200 && std::abs (parameter.getValue() - expected) > 1.0e-4f; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return parameter.getValue();
}

class Vst3MidiControllers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
        auto& instance = *plugin.instance;
        instance.prepareToPlay (48000.0, 512);

        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto block = HostState::unwrap (format, hostState);
        ASSERT_TRUE (block.has_value());
        const auto restored = HostState::wrap (format, hostState, withControllerMap (*block));
        instance.setStateInformation (restored.getData(), (int)restored.getSize());
    }

    void TearDown() override
    {
        if (plugin.instance != nullptr)
            plugin.instance->releaseResources();
    }

    HostFormat format = hostFormats()[0];
    HostedPlugin plugin{ format };
};
} // namespace

TEST_F (Vst3MidiControllers, ReachTheLearnedParametersThroughTheEmulatedControllerParameters)
{
    auto& instance = *plugin.instance;

    // Each case moves one emulated controller and names where the host must then see it: the bound
    // parameter at the controller's value, or, for a controller nothing is bound to, a parameter
    // that must stay where the case before left it.
    struct Case
    {
        const char* controller; // the wrapper's parameter for it
        float sent;             // its normalised value: the controller's value is sent * 128
        const char* watched;
        float expected; // the watched parameter's normalised value afterwards
        bool bound;
    };
    const Case cases[] = {
        { "MIDI CC 0|21", 64.0f / 128.0f, "Feedback", 64.0f / 127.0f, true },   // 65.5 %
        { "MIDI CC 0|21", 1.0f, "Feedback", 1.0f, true },                       // 127: 130 %
        { "MIDI CC 0|21", 0.0f, "Feedback", 0.0f, true },                       // 0
        { "MIDI CC 0|21", 100.0f / 128.0f, "Feedback", 100.0f / 127.0f, true }, // 102.4 %
        { "MIDI CC 0|22", 64.0f / 128.0f, "Ping Pong", 1.0f, true },            // a switch: on at 64
        { "MIDI CC 0|22", 63.0f / 128.0f, "Ping Pong", 0.0f, true },            // and off below it
        { "MIDI CC 9|7", 32.0f / 128.0f, "Dry/Wet", 32.0f / 127.0f, true },     // channel 10
        { "MIDI CC 1|21", 1.0f, "Feedback", 100.0f / 127.0f, false },           // channel 2
        { "MIDI CC 0|20", 1.0f, "Feedback", 100.0f / 127.0f, false },           // CC 20
    };

    // The plug-in snaps its values to their steps (Feedback to 0.001 of 1.3): within half a step.
    const auto tolerance = 0.0005f / 1.3f + 1.0e-6f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.controller) + " at " + juce::String (c.sent) + " -> " + c.watched);
        auto* controller = findParameter (instance, c.controller);
        auto* watched = findParameter (instance, c.watched);
        ASSERT_NE (controller, nullptr);
        ASSERT_NE (watched, nullptr);
        EXPECT_TRUE (isEmulatedMidiController (*controller));
        EXPECT_FALSE (controller->isAutomatable());

        controller->setValue (c.sent);
        if (c.bound)
        {
            const auto seen = settle (instance, *watched, c.expected);
            EXPECT_NEAR (seen, c.expected, tolerance) << watched->getCurrentValueAsText();
            continue;
        }

        // Nothing bound: a few blocks and message-loop rounds later it is still where it was.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 10; ++i)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        EXPECT_NEAR (watched->getValue(), c.expected, tolerance) << watched->getCurrentValueAsText();
    }
}

TEST_F (Vst3MidiControllers, TheMapSurvivesTheHostsStateRoundTrip)
{
    // The host saves the instance's state (the controller map inside it) and restores it into a new
    // instance, as a session reopens: the controller still moves its parameter there.
    auto& instance = *plugin.instance;
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);

    HostedPlugin reopened (format);
    ASSERT_NE (reopened.instance, nullptr) << reopened.loadError;
    reopened.instance->prepareToPlay (48000.0, 512);
    reopened.instance->setStateInformation (saved.getData(), (int)saved.getSize());

    auto* controller = findParameter (*reopened.instance, "MIDI CC 0|21");
    auto* feedback = findParameter (*reopened.instance, "Feedback");
    ASSERT_NE (controller, nullptr);
    ASSERT_NE (feedback, nullptr);
    controller->setValue (32.0f / 128.0f);
    EXPECT_NEAR (settle (*reopened.instance, *feedback, 32.0f / 127.0f), 32.0f / 127.0f, 0.0005f / 1.3f + 1.0e-6f);
    reopened.instance->releaseResources();
}
