#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (Processor, Identity)
{
    KestrovaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Kestrova");
    // The default tail: the last tap at 1.5 s, the loop's fall by 60 dB at 54 % a 250 ms trip (2.81 s),
    // the room's own decay (1.47 s).
    EXPECT_NEAR (processor.getTailLengthSeconds(), 5.79, 0.01);
    // The programs are the 65 factory presets; before any is loaded the current one is "Default".
    EXPECT_EQ (processor.getNumPrograms(), 65);
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Default");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_FLOAT_EQ (processor.getMeters().currentDelayMs.load(), 500.0f);
}

TEST (Processor, BusLayouts)
{
    // The main buses in and out, and the side chain's key beside them.
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out, key;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), Set::stereo(), false },
        { Set::stereo(), Set::stereo(), Set::quadraphonic(), false },
        { Set::mono(), Set::mono(), Set::create5point1(), false },
    };

    KestrovaAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Key");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription() + ", key " + c.key.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in, c.key);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }

    // A third input or a second output is no layout of ours.
    juce::AudioProcessor::BusesLayout extra;
    extra.inputBuses.add (Set::stereo(), Set::stereo(), Set::mono());
    extra.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (extra));
    extra.inputBuses.removeLast();
    extra.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (extra));
}

// The tail follows the settings the host has set: a loop that holds never ends.
TEST (Processor, TailFollowsTheSettings)
{
    KestrovaAudioProcessor processor;
    const auto set = [&] (const char* id, float plain)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };

    set ("syncEnabled", 0.0f);
    set ("delayTimeMs", 2000.0f);
    set ("feedback", 0.9f);
    set ("drive", 0.0f);
    set ("reverbOn", 0.0f);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 2.0 + 2.0 * 3.0 / -std::log10 (0.9), 1.0e-3);

    set ("feedback", 1.0f);
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));

    set ("feedback", 0.5f);
    set ("characterOn", 1.0f);
    set ("freeze", 1.0f);
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
}
