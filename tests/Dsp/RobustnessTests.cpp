// A long run with every setting thrown around block by block, at every common sample rate, with
// blocks of any length and the engine prepared again and again.
#include "Dsp/CrossfadingEngine.h"
#include "Dsp/EngineRig.h"
#include "Dsp/LoopLimiter.h"
#include "Dsp/SettingsCooking.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// nextFloat gives 0 up to but not including 1, so low can occur and high is the upper limit.
float uniform (juce::Random& r, float low, float high)
{
    return low + (high - low) * r.nextFloat();
}

// Draws raw values as the parameters would hold them: switches as 0 or 1, choices as an index,
// since nextInt (n) gives 0 to n - 1. Feedback reaches 1.3, so the loop often gains level on each
// trip and the limiter has to hold it.
RawParameterValues randomParameters (juce::Random& r)
{
    RawParameterValues p;
    p.syncEnabled = (float)r.nextInt (2);
    p.delayTimeMs = uniform (r, 1.0f, 2000.0f);
    p.noteDivision = (float)r.nextInt (9);
    p.delayTimeMode = (float)r.nextInt (3);
    p.delayGlideMs = uniform (r, 1.0f, 2000.0f);
    p.feedback = uniform (r, 0.0f, 1.3f);
    p.toneHz = uniform (r, 200.0f, 8000.0f);
    p.drive = r.nextFloat();
    p.pingPong = (float)r.nextInt (2);
    p.reverbSize = r.nextFloat();
    p.reverbDamp = r.nextFloat();
    p.reverbMix = r.nextFloat();
    p.dryWet = r.nextFloat();
    p.outputGainDb = uniform (r, -24.0f, 12.0f);
    p.filterType = (float)r.nextInt (4);
    p.wowFlutterAmount = r.nextFloat();
    p.reverseEnabled = (float)r.nextInt (2);
    // Freeze is on in about one block in eight, the other switches in about half of them.
    p.freeze = r.nextInt (8) == 0 ? 1.0f : 0.0f;
    p.duckAmount = r.nextFloat();
    p.toneOn = (float)r.nextInt (2);
    p.characterOn = (float)r.nextInt (2);
    p.reverbOn = (float)r.nextInt (2);
    p.reverbMode = (float)r.nextInt (2);
    p.springCount = (float)r.nextInt (3);
    p.springTension = r.nextFloat();
    p.springMix = r.nextFloat();
    return p;
}

// The braces draw the four values strictly from left to right, which the arguments of a function
// call would not promise.
TapSettingsSet randomTaps (juce::Random& r)
{
    TapSettingsSet taps;
    for (auto& tap : taps)
        tap = { r.nextBool(), uniform (r, 0.0f, 1500.0f), r.nextFloat(), uniform (r, -1.0f, 1.0f) };
    return taps;
}

// Noise, silence, or a burst with now and then a sample that is not a number.
void fillInput (juce::AudioBuffer<float>& buffer, juce::Random& r)
{
    // Kind 0 is silence, 1 and 2 are plain noise, and 3 is noise with one NaN in the first
    // channel.
    const auto kind = r.nextInt (4);
    const auto level = kind == 0 ? 0.0f : uniform (r, 0.1f, 1.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            buffer.setSample (c, k, level * (2.0f * r.nextFloat() - 1.0f));

    // nextInt needs a limit above 0, and an empty block has no sample to replace, hence the check
    // on the length.
    if (kind == 3 && buffer.getNumSamples() > 0)
        buffer.setSample (0, r.nextInt (buffer.getNumSamples()), std::numeric_limits<float>::quiet_NaN());
}

// Gives the largest absolute value held anywhere in the delay lines of the channels in use, or 0
// if they are silent.
float largestInLines (const EchoEngine& engine, int numChannels)
{
    auto largest = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        for (auto v : engine.getDelayLine (c).contents())
            largest = std::max (largest, std::abs (v));
    return largest;
}
} // namespace

// One engine lives through all twelve segments, so each prepare meets what another rate, channel
// count and block size left behind.
TEST (Robustness, RandomAutomationBlockSizesAndRatesStayFiniteAndUnderTheCeiling)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    juce::Random r (2024);
    EchoEngine engine;
    juce::AudioBuffer<float> buffer (2, 8192);
    auto loudestOutput = 0.0f;
    double secondsRun = 0.0;

    for (int segment = 0; segment < 12; ++segment)
    {
        const auto rate = rates[r.nextInt (7)];
        const auto channels = 1 + r.nextInt (2);
        SCOPED_TRACE (testing::Message() << "segment " << segment << " at " << rate << " Hz, " << channels << " ch");

        // The limit is drawn again at every check: 0 always passes, 1 passes half of the time and
        // 2 never does, so the engine is prepared once or twice. The block size given here is
        // unrelated to the lengths used below, so longer blocks than announced do occur.
        for (int again = 0; again <= r.nextInt (2); ++again)
            engine.prepare ({ rate, (juce::uint32) (1 + r.nextInt (8192)), (juce::uint32)channels });

        auto sinceScan = 0;
        for (int done = 0; done < (int)(15.0 * rate);)
        {
            // Lengths run from 0 to 8192: empty blocks are included, and the longest just fits the
            // buffer.
            const auto length = r.nextInt (8193);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, 0, length);
            fillInput (block, r);

            const auto bpm = (double)uniform (r, 40.0f, 240.0f);
            engine.process (block, cookSettings (randomParameters (r), bpm), randomTaps (r));

            for (int c = 0; c < channels; ++c)
                for (int k = 0; k < length; ++k)
                {
                    const auto v = block.getSample (c, k);
                    ASSERT_TRUE (std::isfinite (v)) << "block at " << done << ", sample " << k;
                    loudestOutput = std::max (loudestOutput, std::abs (v));
                }

            // Everything written stays in the lines for about two seconds, so a look every second
            // sees it all.
            done += length;
            sinceScan += length;
            // A block can overshoot the second. At 22050 Hz the count is at most 22049 + 8192 =
            // 30241 samples, about 1.4 s, which is still within the two seconds the lines hold.
            if (sinceScan >= (int)rate)
            {
                // The ceiling applies to what is stored in the loop, whatever the feedback; the
                // output may be louder and has its own, looser limit below.
                ASSERT_LE (largestInLines (engine, channels), LoopLimiter::ceiling);
                sinceScan = 0;
            }
        }
        secondsRun += 15.0;
    }

    RecordProperty ("loudestOutput", std::to_string (loudestOutput));
    EXPECT_LT (loudestOutput, 1000.0f) << "bounded (the output gain, taps and reverb may lift the loop's level)";
    // Twelve segments of 15 s; multiples of 15 are exact in a double, so the sum can be compared
    // for equality.
    EXPECT_EQ (secondsRun, 180.0);
}

TEST (Robustness, SwitchesAndBypassFlippedAtRandomDuringFadesStayFinite)
{
    // The engine the plug-in runs, with every setting and the bypass thrown around while fades are
    // under way: fades turning back, waiting for one another, cut short by a new rate or a bypass.
    const double rates[] = { 22050.0, 44100.0, 96000.0, 192000.0 };
    juce::Random r (77);
    CrossfadingEngine engine;
    juce::AudioBuffer<float> buffer (2, 4096);

    for (int segment = 0; segment < 8; ++segment)
    {
        const auto rate = rates[r.nextInt (4)];
        const auto channels = 1 + r.nextInt (2);
        SCOPED_TRACE (testing::Message() << "segment " << segment << " at " << rate << " Hz, " << channels << " ch");
        engine.prepare ({ rate, (juce::uint32) (1 + r.nextInt (4096)), (juce::uint32)channels });

        auto bypassed = false;
        for (int done = 0; done < (int)(4.0 * rate);)
        {
            const auto length = r.nextInt (4) == 0 ? r.nextInt (4097) : r.nextInt (200);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, 0, length);
            fillInput (block, r);
            if (r.nextInt (50) == 0)
                bypassed = !bypassed;
            if (r.nextInt (3) == 0)
                engine.setSettings (cookSettings (randomParameters (r), 120.0));
            if (r.nextInt (10) == 0)
                engine.setTaps (randomTaps (r));
            engine.process (block, bypassed);

            // A block that passes untouched while bypassed passes whatever it was given.
            if (!engine.isRestingBypassed())
            {
                for (int c = 0; c < channels; ++c)
                    for (int k = 0; k < length; ++k)
                        ASSERT_TRUE (std::isfinite (block.getSample (c, k))) << "block at " << done << ", sample " << k;
            }
            done += length;
        }
    }
}
