// The side chain as a DAW reaches it through the framework's hosting: the VST3 offers a "Key" input
// bus beside the main one, off until the host turns it on, mono or stereo beside either main
// layout; the ducker listens to it when Duck Key says "Key", and it is never heard. The LV2 keeps
// its ports as they were, without a key.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class HostSideChain : public ::testing::TestWithParam<HostFormat>
{
};

void set (juce::AudioPluginInstance& p, const char* name, float normalised)
{
    auto* parameter = findParameter (p, name);
    ASSERT_NE (parameter, nullptr) << name;
    parameter->setValue (normalised);
}

juce::AudioProcessor::BusesLayout layoutWith (const juce::AudioChannelSet& main, const juce::AudioChannelSet& key)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (main, key);
    layout.outputBuses.add (main);
    return layout;
}

// 3 s through a new instance with the key on in stereo: the main input plays steady noise (its echo
// always present), fully wet, ducking at its deepest, listening to the key or the input; the key's
// right channel bursts from 1 s to 2 s when asked. Returns the output's main channels.
juce::AudioBuffer<float> render (const PluginLoader& loader, bool listensToKey, bool keyBurst)
{
    juce::String error;
    auto instance = loader.create (sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};
    auto& p = *instance;
    EXPECT_TRUE (p.setBusesLayout (layoutWith (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_EQ (p.getTotalNumInputChannels(), 4);
    p.prepareToPlay (sampleRate, blockSize);

    // Taken in at the first block; every render ramps to them alike.
    set (p, "Dry/Wet", 1.0f);
    set (p, "Reverb On", 0.0f);
    set (p, "Character On", 1.0f);
    set (p, "Wow/Flutter", 0.0f);
    set (p, "Duck", 1.0f);
    set (p, "Duck Key", listensToKey ? 1.0f : 0.0f);

    const auto total = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    constexpr int length = (int)(3 * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    juce::AudioBuffer<float> block (total, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (5);
    for (int start = 0; start < length; start += blockSize)
    {
        block.clear();
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < blockSize; ++k)
                block.setSample (c, k, random.nextFloat() - 0.5f);
        if (keyBurst && start >= (int)sampleRate && start < (int)(2 * sampleRate))
            for (int k = 0; k < blockSize; ++k)
                block.setSample (total - 1, k, 0.9f);

        p.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, juce::jmin (blockSize, length - start));
    }
    p.releaseResources();
    return out;
}

float rms (const juce::AudioBuffer<float>& buffer, double fromSeconds, double toSeconds)
{
    const auto from = (int)(fromSeconds * sampleRate), to = (int)(toSeconds * sampleRate);
    return buffer.getRMSLevel (0, from, to - from);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int k = 0; k < a.getNumSamples(); ++k)
            if (a.getSample (c, k) != b.getSample (c, k))
                return false;
    return true;
}
} // namespace

TEST_P (HostSideChain, OffersTheKeyBesideEveryMainLayout)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;

    if (!GetParam().isVst3())
    {
        EXPECT_EQ (p.getBusCount (true), 1) << "the LV2's ports stay as they were";
        EXPECT_EQ (p.getTotalNumInputChannels(), 2);
        return;
    }

    ASSERT_EQ (p.getBusCount (true), 2);
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Key");
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled()) << "off until the host turns it on";
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set main, key;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::disabled(), true },        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },          { Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::mono(), true },          { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::quadraphonic(), false }, { Set::quadraphonic(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.main.getDescription() + ", key " + c.key.getDescription());
        const auto layout = layoutWith (c.main, c.key);
        EXPECT_EQ (p.setBusesLayout (layout), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (p.getBusesLayout(), layout);
        }
    }
}

TEST_P (HostSideChain, TheKeyDucksTheEchoAndIsNeverHeard)
{
    if (!GetParam().isVst3())
        GTEST_SKIP() << "the LV2 has no key";

    const PluginLoader loader (GetParam());
    ASSERT_TRUE (loader.found());

    // Listening to the input: the key changes nothing at all.
    const auto inputWithBurst = render (loader, false, true);
    const auto inputWithout = render (loader, false, false);
    EXPECT_TRUE (sameSamples (inputWithBurst, inputWithout));

    // Listening to the key: the echo is lowered under its burst, and only there; the input no longer
    // ducks it.
    const auto keyWithBurst = render (loader, true, true);
    const auto keyWithout = render (loader, true, false);
    const auto under = rms (keyWithBurst, 1.1, 1.9), unlowered = rms (keyWithout, 1.1, 1.9);
    EXPECT_GT (unlowered, 0.05f) << "the echo plays";
    EXPECT_NEAR (under, unlowered * 0.1f, unlowered * 0.005f) << "a key at 0.9 leaves 0.1 of the echo: -20 dB";
    EXPECT_EQ (rms (keyWithBurst, 0.5, 0.99), rms (keyWithout, 0.5, 0.99)) << "before the burst";
    EXPECT_NEAR (rms (keyWithBurst, 2.9, 3.0), unlowered, unlowered * 0.02f) << "back after it";
    EXPECT_GT (unlowered, rms (inputWithout, 1.1, 1.9) * 1.5f) << "the input no longer ducks";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostSideChain, ::testing::ValuesIn (hostFormats()),
                          [] (const auto& info) { return std::string (info.param.name); });
