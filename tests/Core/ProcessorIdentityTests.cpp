#include "Core/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, Identity)
{
    KestrovaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Kestrova");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
    // The programs are the 65 factory presets; before any is loaded the current one is "Default".
    EXPECT_EQ (processor.getNumPrograms(), 65);
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_FLOAT_EQ (processor.currentDelayMs.load(), 500.0f);
}

TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    KestrovaAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}
