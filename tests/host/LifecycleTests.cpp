// Instances made and destroyed the way sessions do it: many of them, several alive at once, two
// processing on different threads, prepared at every common rate and block size, mono and stereo,
// with empty blocks and blocks longer than promised.

#include "AudioLoop.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <deque>
#include <iostream>

namespace
{
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int blockSizes[] = { 1, 7, 64, 512, 4096, 8192 };
constexpr int numRates = (int)std::size (sampleRates);
constexpr int numSizes = (int)std::size (blockSizes);

// With the default settings (1/8 at 120 BPM) the first echo of the input arrives after 250 ms.
constexpr double echoSeconds = 0.25;
constexpr double renderSeconds = 0.32;

struct Session
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 2;
    bool overlongBlocksAllowed = false;
};

// The main buses in the given width; the VST3's side chain stays off, as a host leaves it.
juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& instance, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = instance.getBusesLayout();
    layout.getChannelSet (true, 0) = set;
    layout.getChannelSet (false, 0) = set;
    return layout;
}

// A short burst at the start, then silence; the loudest output where the first echo is due tells
// that the delay line was sized and timed for this rate.
struct EchoCheck
{
    explicit EchoCheck (AudioLoop& audioLoop) : loop (audioLoop)
    {
        const auto burstLength = (juce::int64) (0.01 * loop.sampleRate);
        const auto echoStart = (juce::int64) (echoSeconds * loop.sampleRate);
        const auto echoEnd = (juce::int64) ((echoSeconds + 0.05) * loop.sampleRate);

        loop.fillInput = [this, burstLength] (juce::AudioBuffer<float>& b)
        {
            for (int k = 0; k < b.getNumSamples(); ++k)
            {
                const auto v = position + k < burstLength ? (float)random.nextDouble() - 0.5f : 0.0f;
                for (int c = 0; c < b.getNumChannels(); ++c)
                    b.setSample (c, k, v);
            }
        };
        loop.onOutput = [this, echoStart, echoEnd] (const juce::AudioBuffer<float>& b)
        {
            for (int k = 0; k < b.getNumSamples(); ++k)
                if (position + k >= echoStart && position + k < echoEnd)
                    for (int c = 0; c < b.getNumChannels(); ++c)
                        echoPeak = std::max (echoPeak, std::abs (b.getSample (c, k)));
            position += b.getNumSamples();
        };

        // Every fifth block is empty; the rest have the prepared length.
        loop.nextBlockLength = [this] { return ++blockIndex % 5 == 0 ? 0 : this->loop.maxBlockSize; };
    }

    AudioLoop& loop;
    juce::Random random{ 7 };
    juce::int64 position = 0;
    int blockIndex = 0;
    float echoPeak = 0.0f;
};

struct SessionResult
{
    AudioRunFigures figures;
    float echoPeak = 0.0f;
};

// The host prepares and releases on its message thread; blocks run on whichever thread calls this.
void prepare (Session& session)
{
    auto& p = *session.instance;
    p.setRateAndBufferSizeDetails (session.sampleRate, session.blockSize);
    p.prepareToPlay (session.sampleRate, session.blockSize);
}

// Renders with the echo check, then one block longer than the prepared maximum.
SessionResult render (Session& session)
{
    AudioLoop loop (*session.instance, session.sampleRate, session.blockSize, session.numChannels);
    EchoCheck echo (loop);
    loop.render ((juce::int64) (renderSeconds * session.sampleRate));

    // LV2 hosts may run more samples than they announced. VST3 forbids it, and the framework's
    // VST3 wrapper copies such a block into buffers of the announced size, so it is not sent there.
    if (session.overlongBlocksAllowed)
    {
        loop.nextBlockLength = [&session] { return 2 * session.blockSize + 3; };
        loop.render (1);
    }

    return { loop.figures, echo.echoPeak };
}

class HostLifecycle : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostLifecycle, ManyInstancesEveryRateAndBlockSizeMonoAndStereo)
{
    const PluginLoader loader (GetParam());
    ASSERT_TRUE (loader.found());

    constexpr int cycles = 50;
    constexpr int aliveAtOnce = 4;
    std::deque<Session> alive;
    AudioRunFigures all;
    int monoSessions = 0, stereoSessions = 0, overlappingRuns = 0;
    double seconds = 0.0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        Session fresh;
        // The first 42 cycles go through every pairing of rate and block size.
        const auto pairing = cycle % (numRates * numSizes);
        fresh.sampleRate = sampleRates[pairing % numRates];
        fresh.blockSize = blockSizes[pairing / numRates];
        fresh.numChannels = cycle % 3 == 2 ? 1 : 2;
        fresh.overlongBlocksAllowed = !GetParam().isVst3();
        SCOPED_TRACE (testing::Message() << "cycle " << cycle << ": " << fresh.sampleRate << " Hz, blocks of "
                                         << fresh.blockSize << ", " << fresh.numChannels << " channel(s)");

        juce::String error;
        fresh.instance = loader.create (fresh.sampleRate, fresh.blockSize, error);
        ASSERT_NE (fresh.instance, nullptr) << error;

        if (!fresh.instance->setBusesLayout (layoutFor (*fresh.instance, fresh.numChannels)))
        {
            // The LV2 bundle declares fixed stereo ports; mono is a VST3 host's choice.
            ASSERT_FALSE (GetParam().isVst3()) << "the VST3 host could not set the mono layout";
            fresh.numChannels = 2;
        }
        ASSERT_EQ (fresh.instance->getTotalNumOutputChannels(), fresh.numChannels);
        (fresh.numChannels == 1 ? monoSessions : stereoSessions)++;

        // The previous instance gets a second life after its release, processing on another thread
        // at the same time as the new one.
        SessionResult freshResult, againResult;
        Session* previous = alive.empty() ? nullptr : &alive.back();
        prepare (fresh);
        if (previous != nullptr)
            prepare (*previous);

        std::thread other;
        if (previous != nullptr)
        {
            other = std::thread ([&] { againResult = render (*previous); });
            ++overlappingRuns;
        }
        std::thread ([&] { freshResult = render (fresh); }).join();
        if (other.joinable())
            other.join();

        fresh.instance->releaseResources();
        if (previous != nullptr)
            previous->instance->releaseResources();

        for (const auto* result : { &freshResult, previous != nullptr ? &againResult : nullptr })
        {
            if (result == nullptr)
                continue;
            EXPECT_EQ (result->figures.nonFiniteSamples, 0);
            EXPECT_GT (result->echoPeak, 1.0e-3f) << "no echo where the first one is due";
            all.add (result->figures);
        }
        seconds += renderSeconds * (previous != nullptr ? 2 : 1);

        alive.push_back (std::move (fresh));
        if ((int)alive.size() > aliveAtOnce)
            alive.pop_front();
    }
    alive.clear();

    expectRealtimeSafe (all);
    std::cout << "[ figures  ] " << GetParam().name << ": " << cycles << " instances (up to " << aliveAtOnce
              << " alive, " << overlappingRuns << " runs beside another instance), " << stereoSessions << " stereo and "
              << monoSessions << " mono sessions, " << numRates << " rates x " << numSizes << " block sizes; "
              << juce::String (seconds, 1) << " s of audio in " << all.blocks << " blocks; "
              << describeAudioThread (all) << "; "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostLifecycle, ::testing::ValuesIn (hostFormats()), formatName);
