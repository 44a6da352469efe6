#include "Dsp/EngineRig.h"
#include "Dsp/SpringReverb.h"

#include <gtest/gtest.h>

// One spring at tension 0.5 (S = 1.05) at 44.1 kHz: allpasses of 171, 291 and 463 samples and a
// 1065-sample tank. Each allpass passes -0.6 times its input at once, so the tank hears -0.216 and
// gives it back 1065 samples later, then again every 1065 samples, 0.93 times smaller each pass.
TEST (SpringReverb, ImpulseComesBackFromTheTankEveryTankLength)
{
    SpringReverb spring;
    spring.prepare (44100.0);
    spring.setSettings (1, 0.5f);

    const auto impulse = makeImpulse (2, 4 * 1065 + 1, 0);
    juce::AudioBuffer<float> buffer (2, impulse.getNumSamples());
    spring.process (impulse, buffer);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        for (int k = 0; k < 1065; ++k)
            ASSERT_EQ (buffer.getSample (c, k), 0.0f) << "no direct path, " << k;
        EXPECT_NEAR (buffer.getSample (c, 1065), -0.216f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (c, 2130), -0.216f * 0.93f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (c, 3195), -0.216f * 0.93f * 0.93f, 1.0e-6f);
    }
}

TEST (SpringReverb, TensionAndSpringCountSetTheTankDelays)
{
    SpringReverb spring;
    spring.prepare (44100.0);

    spring.setSettings (3, 0.0f);
    EXPECT_EQ (spring.springChains[0].tank[0].getDelayInSamples(), (int)(32.2 * 44.1));
    EXPECT_EQ (spring.springChains[2].tank[0].getDelayInSamples(), 2087); // 1.4 x 1.47 x 23 ms = 47.33 ms
    EXPECT_EQ (spring.springChains[0].allpasses[2].line[1].getDelayInSamples(), (int)(14.0 * 44.1));

    spring.setSettings (1, 1.0f);
    EXPECT_EQ (spring.springChains[0].tank[0].getDelayInSamples(), (int)(16.1 * 44.1));
    EXPECT_EQ (spring.springChainCount, 1);
}

// The springs run in runs of many samples, all springs at once, several samples per instruction; that
// must give bit for bit what one pop and one push per line and sample give, also across blocks of any
// length, with the spring count and tension changing between blocks (a spring left out keeps its
// positions while the others move on).
TEST (SpringReverb, RunsAsOnePopAndPushPerLineAndSample)
{
    struct Step
    {
        int blockSize, springs;
        float tension;
        int numBlocks;
    };
    const Step steps[] = { { 16, 3, 0.5f, 300 }, { 7, 1, 1.0f, 500 }, { 333, 2, 0.0f, 20 },
                           { 64, 3, 0.3f, 100 }, { 1, 3, 0.3f, 700 }, { 100, 3, 1.0f, 60 } };

    SpringReverb fast, reference;
    for (auto* spring : { &fast, &reference })
        spring->prepare (44100.0);

    int seed = 1;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.blockSize);
        for (auto* spring : { &fast, &reference })
            spring->setSettings (step.springs, step.tension);

        for (int b = 0; b < step.numBlocks; ++b)
        {
            const auto in = makeNoise (2, step.blockSize, 0.5f, seed++);
            juce::AudioBuffer<float> out (2, step.blockSize);
            fast.process (in, out);

            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < step.blockSize; ++k)
                {
                    auto sum = 0.0f;
                    for (int i = 0; i < reference.springChainCount; ++i)
                    {
                        auto& chain = reference.springChains[(size_t)i];
                        auto x = in.getSample (c, k);
                        for (auto& stage : chain.allpasses)
                        {
                            auto& line = stage.line[(size_t)c];
                            const auto y = line.popSample() - stage.g * x;
                            line.pushSample (x + stage.g * y);
                            x = y;
                        }
                        auto& tank = chain.tank[(size_t)c];
                        const auto v = tank.popSample();
                        tank.pushSample (v * SpringReverb::tankFeedback + x);
                        sum += v;
                    }
                    const auto expected = sum / static_cast<float> (reference.springChainCount);
                    ASSERT_EQ (out.getSample (c, k), expected)
                        << "block " << b << ", channel " << c << ", sample " << k;
                }
        }
    }
}

namespace
{
EngineSettings reverbSettings()
{
    auto s = echoOnlySettings (250.0f);
    s.feedback = 0.4f;
    s.toneOn = true;
    s.reverbOn = true;
    return s;
}
} // namespace

TEST (ReverbSection, SpringMixZeroSoundsLikeNoReverb)
{
    auto spring = reverbSettings();
    spring.springMode = true;
    spring.springMix = 0.0f;
    auto off = spring;
    off.reverbOn = false;

    const auto noise = makeNoise (2, 30000, 0.5f, 6);
    EngineRig a, b;
    const auto outSpring = a.run (noise, spring);
    const auto outOff = b.run (noise, off);
    for (int k = 0; k < noise.getNumSamples(); ++k)
        ASSERT_EQ (outSpring.getSample (1, k), outOff.getSample (1, k)) << k;
}

// With the mix at 1 the wet part is the framework reverb of the echo alone.
TEST (ReverbSection, MixAtOneLeavesOnlyTheReverbOfTheEcho)
{
    auto normal = reverbSettings();
    normal.reverbMix = 1.0f;
    auto off = normal;
    off.reverbOn = false;

    // Impulses: the dry part is silent wherever the echo and its reverb are compared.
    auto input = makeSilence (2, 40000);
    for (int k = 0; k < 12000; k += 1500)
        input.setSample ((k / 1500) % 2, k, 1.0f);

    EngineRig withReverb, withoutReverb;
    withReverb.settle (normal);
    withoutReverb.settle (off);
    const auto heard = withReverb.run (input, normal);
    auto echo = withoutReverb.run (input, off);

    // The same reverb, set up and fed block by block as the engine does.
    juce::dsp::Reverb reference;
    reference.prepare ({ 44100.0, 512, 2 });
    reference.reset();
    juce::dsp::Reverb::Parameters p;
    p.roomSize = normal.reverbSize;
    p.damping = normal.reverbDamp;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    const auto feedReference = [&] (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            reference.setParameters (p);
            juce::dsp::AudioBlock<float> block (buffer);
            auto part = block.getSubBlock ((size_t)start, (size_t)juce::jmin (512, buffer.getNumSamples() - start));
            reference.process (juce::dsp::ProcessContextReplacing<float> (part));
        }
    };
    auto settling = makeSilence (2, withReverb.samplesOf (100.0));
    feedReference (settling);
    feedReference (echo);

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < input.getNumSamples(); ++k)
        {
            if (input.getSample (c, k) == 0.0f)
            {
                ASSERT_NEAR (heard.getSample (c, k), echo.getSample (c, k), 1.0e-6f) << c << " " << k;
            }
        }
    EXPECT_GT (heard.getMagnitude (0, 11025, 20000), 0.01f) << "the reverb is heard";
}
