// MIDI from the host while audio runs: bound controllers and notes move their parameters, unbound
// ones and system-exclusive messages pass by, and the processor neither allocates nor locks for any
// of it, in each format as the framework's hosting delivers it (the VST3 turns controllers into
// parameter changes of the wrapper's controller emulation, which the wrapper turns back into MIDI).

#include "AudioLoop.h"
#include "HostState.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

class HostMidi : public ::testing::TestWithParam<HostFormat>
{
};

// The instance's state with a controller map added to it.
juce::MemoryBlock stateWithMap (const HostFormat& format, juce::AudioPluginInstance& instance, const char* map)
{
    juce::MemoryBlock templateState;
    instance.getStateInformation (templateState);
    const auto block = HostState::unwrap (format, templateState);
    if (!block.has_value())
        return {};
    auto document = juce::AudioProcessor::getXmlFromBinary (block->getData(), (int)block->getSize());
    if (document == nullptr)
        return {};
    document->deleteAllChildElementsWithTagName ("MidiMap");
    document->addChildElement (juce::parseXML (map).release());
    juce::MemoryBlock withMap;
    juce::AudioProcessor::copyXmlToBinary (*document, withMap);
    return HostState::wrap (format, templateState, withMap);
}
} // namespace

TEST_P (HostMidi, MidiMovesNeitherAllocateNorLockOnTheAudioThread)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;
    EXPECT_TRUE (p.acceptsMidi());

    const auto state = stateWithMap (GetParam(), p, R"(<MidiMap>
        <Binding parameter="feedback" kind="cc" number="21" channel="1" mode="toggle"/>
        <Binding parameter="filterType" kind="cc" number="22" channel="2" mode="toggle"/>
        <Binding parameter="throwOn" kind="note" number="60" channel="1" mode="momentary"/>
        <Binding parameter="freeze" kind="note" number="61" channel="1" mode="toggle"/></MidiMap>)");
    ASSERT_GT (state.getSize(), 0u);
    p.setStateInformation (state.getData(), (int)state.getSize());
    findParameter (p, "Character On")->setValue (1.0f);

    p.prepareToPlay (sampleRate, maxBlock);
    AudioLoop audio (p, sampleRate, maxBlock, 2);
    juce::Random random (5);
    juce::int64 block = 0;
    const juce::uint8 sysex[300] = { 0xf0, 0x7d, 0x01, 0xf7 };
    audio.fillInput = [&] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int k = 0; k < b.getNumSamples(); ++k)
                b.setSample (c, k, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    };
    audio.fillMidi = [&] (juce::MidiBuffer& midi, int length)
    {
        if (length == 0)
            return;
        ++block;
        for (int m = 0; m < 8; ++m)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + m % 2, 21 + m % 3, random.nextInt (128)),
                           m * length / 8);
        if (block % 4 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (int)(block / 4 % 2), (juce::uint8)90), 0);
        if (block % 4 == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (int)(block / 4 % 2)), length - 1);
        if (block % 16 == 0)
        {
            auto bytes = juce::MemoryBlock (sysex, sizeof (sysex));
            static_cast<juce::uint8*> (bytes.getData())[sizeof (sysex) - 1] = 0xf7;
            midi.addEvent (bytes.getData(), (int)bytes.getSize(), length / 2);
        }
    };
    audio.nextBlockLength = [&] { return block % 9 == 0 ? 100 : maxBlock; };
    audio.render ((juce::int64) (2.0 * sampleRate));
    p.releaseResources();

    EXPECT_EQ (audio.figures.nonFiniteSamples, 0);
    expectRealtimeSafe (audio.figures);
    std::cout << "[ figures  ] " << GetParam().name << ": " << describeAudioThread (audio.figures) << "\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostMidi, ::testing::ValuesIn (hostFormats()), formatName);
