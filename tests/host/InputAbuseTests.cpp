// Whatever an upstream plug-in produces reaches our input: numbers that are not numbers, infinities,
// full-scale square waves, DC. None of it may reach the output as NaN or infinity, and once the
// input is clean again the echo must die away to silence instead of carrying the damage on.

#include "AudioLoop.h"
#include "HostState.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Abuse
{
    const char* name;
    float (*sample) (juce::int64 index, int channel);
};

const Abuse abuses[] = {
    { "NaN", [] (juce::int64, int) { return nan; } },
    { "+infinity", [] (juce::int64, int) { return inf; } },
    { "-infinity", [] (juce::int64, int) { return -inf; } },
    { "NaN and infinity among full-scale noise",
      [] (juce::int64 i, int c)
      {
          const auto pick = (i * 7919 + c * 104729) % 11;
          return pick == 0 ? nan : (pick == 1 ? inf : (pick == 2 ? -inf : (float)(pick % 2) * 2.0f - 1.0f));
      } },
    { "full-scale square at 50 Hz", [] (juce::int64 i, int) { return (i / 480) % 2 == 0 ? 1.0f : -1.0f; } },
    { "full-scale square at 5 kHz", [] (juce::int64 i, int c) { return ((i + c) / 5) % 2 == 0 ? 1.0f : -1.0f; } },
    { "DC at +1", [] (juce::int64, int) { return 1.0f; } },
    { "DC at -1 on one side, +1 on the other", [] (juce::int64, int c) { return c == 0 ? -1.0f : 1.0f; } },
    { "the largest floats", [] (juce::int64 i, int) { return i % 2 == 0 ? 3.4e38f : -3.4e38f; } },
    { "denormals", [] (juce::int64 i, int) { return (float)(i % 5) * 1.0e-41f; } },
};

class HostInputAbuse : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostInputAbuse, OutputStaysFiniteAndTheEchoRecoversToSilence)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;

    // A long, strongly fed-back echo through the tone filter, drive and the reverb, with the
    // character effects on: every place a bad sample could lodge itself is in the path.
    for (const auto& [name, normalised] : { std::pair<const char*, float>{ "Feedback", 0.55f },
                                            { "Character On", 1.0f },
                                            { "Wow/Flutter", 0.5f },
                                            { "Duck", 0.3f },
                                            { "Ping Pong", 1.0f },
                                            { "Reverb On", 1.0f },
                                            { "Dry/Wet", 0.6f } })
        findParameter (p, name)->setValue (normalised);

    constexpr double abuseSeconds = 1.0, recoverySeconds = 15.0;
    AudioRunFigures all;
    float loudestTail = 0.0f;
    for (const auto springs : { false, true })
    {
        findParameter (p, "Reverb Mode")->setValue (springs ? 1.0f : 0.0f);
        for (const auto& abuse : abuses)
        {
            SCOPED_TRACE (testing::Message() << abuse.name << (springs ? ", spring reverb" : ", normal reverb"));
            p.prepareToPlay (sampleRate, maxBlock);
            AudioLoop audio (p, sampleRate, maxBlock, 2);

            const auto abuseSamples = (juce::int64) (abuseSeconds * sampleRate);
            const auto tailStart = (juce::int64) ((abuseSeconds + recoverySeconds - 1.0) * sampleRate);
            juce::int64 position = 0;
            float tailPeak = 0.0f;
            audio.fillInput = [&] (juce::AudioBuffer<float>& b)
            {
                for (int c = 0; c < b.getNumChannels(); ++c)
                    for (int k = 0; k < b.getNumSamples(); ++k)
                        b.setSample (c, k, position + k < abuseSamples ? abuse.sample (position + k, c) : 0.0f);
            };
            audio.onOutput = [&] (const juce::AudioBuffer<float>& b)
            {
                for (int c = 0; c < b.getNumChannels(); ++c)
                    for (int k = 0; k < b.getNumSamples(); ++k)
                        if (position + k >= tailStart)
                            tailPeak = std::max (tailPeak, std::abs (b.getSample (c, k)));
                position += b.getNumSamples();
            };
            audio.render ((juce::int64) ((abuseSeconds + recoverySeconds) * sampleRate));
            p.releaseResources();

            EXPECT_EQ (audio.figures.nonFiniteSamples, 0) << "first at sample " << audio.figures.firstNonFiniteAt;
            // Under -80 dBFS in the last second: the echo died away and nothing keeps circulating (the
            // spring tanks' tail of a full-scale DC step is the slowest, near -92 dBFS by then).
            EXPECT_LT (tailPeak, 1.0e-4f);
            loudestTail = std::max (loudestTail, tailPeak);
            all.add (audio.figures);
        }
    }
    expectRealtimeSafe (all);
    std::cout << "[ figures  ] " << GetParam().name << ": " << std::size (abuses) << " kinds of input x 2 reverbs, "
              << juce::String (all.secondsOfAudio (sampleRate), 1) << " s of audio, " << all.nonFiniteSamples
              << " non-finite output samples, loudest last second " << juce::String (loudestTail, 9) << "; "
              << describeAudioThread (all) << "\n";
}

// A state block is outside input too. Tap levels are stored as given; a finite but enormous one
// (3e38, as a damaged or hostile file may hold) would overflow the echo to infinity if the engine
// did not limit the level it reads.
TEST_P (HostInputAbuse, HostileTapLevelInAStateNeverReachesTheOutputAsInfinity)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;

    juce::MemoryBlock templateState;
    p.getStateInformation (templateState);
    const auto block = HostState::unwrap (GetParam(), templateState);
    ASSERT_TRUE (block.has_value());
    auto document = juce::AudioProcessor::getXmlFromBinary (block->getData(), (int)block->getSize());
    ASSERT_NE (document, nullptr);
    for (auto* param : document->getChildByName ("TapStates")->getChildIterator())
        if (param->getStringAttribute ("id") == "tap1Level")
            param->setAttribute ("value", "3e38");
    juce::MemoryBlock hostile;
    juce::AudioProcessor::copyXmlToBinary (*document, hostile);
    const auto state = HostState::wrap (GetParam(), templateState, hostile);
    p.setStateInformation (state.getData(), (int)state.getSize());

    p.prepareToPlay (sampleRate, maxBlock);
    AudioLoop audio (p, sampleRate, maxBlock, 2);
    audio.fillInput = [] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int k = 0; k < b.getNumSamples(); ++k)
                b.setSample (c, k, 0.5f);
    };
    audio.render ((juce::int64)sampleRate);
    EXPECT_EQ (audio.figures.nonFiniteSamples, 0) << "first at sample " << audio.figures.firstNonFiniteAt;
    EXPECT_LE (audio.figures.peak, 1000.0f);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostInputAbuse, ::testing::ValuesIn (hostFormats()), formatName);
