#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr float delayMs = 100.0f;

juce::AudioBuffer<float> tone (int numSamples, double sampleRate, float hz, float amplitude)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int k = 0; k < numSamples; ++k)
    {
        const auto v = amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * hz * k / sampleRate);
        b.setSample (0, k, v);
        b.setSample (1, k, v);
    }
    return b;
}

float largestStep (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    auto largest = 0.0f;
    for (int k = std::max (from, 1); k < to; ++k)
        largest = std::max (largest, std::abs (b.getSample (channel, k) - b.getSample (channel, k - 1)));
    return largest;
}

// Runs the input in two parts, the second with the settings changed at a block boundary.
juce::AudioBuffer<float> runChanging (EngineRig& rig, const juce::AudioBuffer<float>& input, int changeAt,
                                      const EngineSettings& before, const EngineSettings& after)
{
    const auto n = input.getNumSamples();
    auto first = rig.run (slice (input, 0, changeAt), before);
    auto second = rig.run (slice (input, changeAt, n - changeAt), after);
    juce::AudioBuffer<float> out (input.getNumChannels(), n);
    for (int c = 0; c < input.getNumChannels(); ++c)
    {
        out.copyFrom (c, 0, first, c, 0, changeAt);
        out.copyFrom (c, changeAt, second, c, 0, n - changeAt);
    }
    return out;
}
} // namespace

// The send scales what enters the lines, so the echo, and nothing else: the dry path and the echo of
// what the lines already held stay as they are, and a throw opens the send whatever it is set to.
TEST (EchoSend, ScalesTheEchoAloneAndAThrowOpensItFully)
{
    struct Case
    {
        float send;
        bool thrown;
        float echo;
    };
    const Case cases[] = { { 1.0f, false, 1.0f },
                           { 0.25f, false, 0.25f },
                           { 0.0f, false, 0.0f },
                           { 0.0f, true, 1.0f },
                           { 0.4f, true, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "send " << c.send << (c.thrown ? ", thrown" : ""));
        auto s = echoOnlySettings (delayMs);
        s.echoSend = c.send;
        s.throwOn = c.thrown;
        s.dryWet = 0.5f;

        EngineRig rig;
        rig.settle (s);
        const auto delay = rig.samplesOf (delayMs);
        const auto out = rig.run (makeImpulse (2, 3 * delay, 100), s);

        // Dry/Wet 0.5: the dry impulse at half, its echo at half the send.
        EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f);
        EXPECT_NEAR (out.getSample (0, 100 + delay), 0.5f * c.echo, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 100 + delay), 0.5f * c.echo, 1e-6f);
    }
}

// A throw opens the send over 5 ms: the echo of a steady tone thrown into the lines reaches its full
// level within that time, and no step between neighbouring samples of the echo is larger than the
// tone's own by more than the ramp's own slope adds (about 1 % for a 220 Hz tone); letting go closes
// it the same way. At every rate and block size.
TEST (EchoSend, AThrowRampsTheSendOpenAndShutWithoutAStep)
{
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto blockSize : { 32, 512 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            auto closed = echoOnlySettings (delayMs);
            closed.echoSend = 0.0f;
            auto thrown = closed;
            thrown.throwOn = true;

            EngineRig rig (rate, 2, blockSize);
            rig.settle (closed);
            const auto delay = rig.samplesOf (delayMs);
            const auto changeAt = 8 * blockSize;
            const auto rampLength = (int)std::floor (0.005 * rate);
            const auto input = tone (changeAt + 2 * delay, rate, 220.0f, 0.5f);
            const auto out = runChanging (rig, input, changeAt, closed, thrown);

            const auto ownStep = largestStep (input, 0, 0, input.getNumSamples());
            const auto echoStart = changeAt + delay;
            EXPECT_EQ (largestStep (out, 0, 0, echoStart), 0.0f);
            const auto rampStep = largestStep (out, 0, echoStart - 2, echoStart + rampLength + 4);
            EXPECT_LE (rampStep, 1.02f * ownStep);
            std::cout << "[ figures  ] throw at " << rate << " Hz, blocks of " << blockSize << ": the echo's largest step "
                      << rampStep / ownStep << " x the 220 Hz tone's own over the " << rampLength << "-sample ramp\n";
            // Past the ramp the echo is the tone itself, a delay later.
            for (int k = echoStart + rampLength + 2; k < out.getNumSamples(); k += 97)
                EXPECT_NEAR (out.getSample (0, k), input.getSample (0, k - delay), 1e-5f) << k;
            // Halfway through the ramp the echo is about half the tone.
            const auto mid = echoStart + rampLength / 2;
            auto ratio = 0.0f;
            for (int k = mid - 3; k <= mid + 3; ++k)
                if (std::abs (input.getSample (0, k - delay)) > 0.1f)
                    ratio = out.getSample (0, k) / input.getSample (0, k - delay);
            EXPECT_NEAR (ratio, 0.5f, 0.05f);

            // Letting go: the echo fades out the same way and then stays silent.
            const auto releaseInput = tone (changeAt + 2 * delay, rate, 220.0f, 0.5f);
            const auto released = runChanging (rig, releaseInput, changeAt, thrown, closed);
            const auto releaseEcho = changeAt + delay;
            EXPECT_LE (largestStep (released, 0, releaseEcho - 2, releaseEcho + rampLength + 4), 1.02f * ownStep);
            EXPECT_EQ (largestStep (released, 0, releaseEcho + rampLength + 2, released.getNumSamples()), 0.0f);
        }
}
