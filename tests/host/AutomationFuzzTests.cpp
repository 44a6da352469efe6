// Every parameter automated at once from another thread while audio runs, as a host's automation
// lanes do it, and the echo left to die away afterwards.

#include "AudioLoop.h"
#include "HostedPlugin.h"
#include "ParameterAutomation.h"

#include "Dsp/LoopLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

// The output stage only crossfades between the input, the echo and its reverb before the output
// gain, so the output stays within the gain times the largest of the three. The echo is a read of
// the delay lines, held under the loop's ceiling, plus the enabled taps at their levels (the default
// set: seven taps adding up to 2.95); the reverb tanks may lift that by their resonance, allowed
// here 24 dB. The output gain reaches +12 dB.
constexpr float defaultTapLevels = 0.7f + 0.6f + 0.5f + 0.4f + 0.32f + 0.25f + 0.18f;
const float outputBound = juce::Decibels::decibelsToGain (12.0f) * LoopLimiter::ceiling * (1.0f + defaultTapLevels) *
                          juce::Decibels::decibelsToGain (24.0f);

// Half-second stretches of noise, a square wave, a sine or silence, all at up to full scale.
class VaryingInput
{
public:
    explicit VaryingInput (juce::int64 seed) : random (seed) {}

    void fill (juce::AudioBuffer<float>& block)
    {
        for (int k = 0; k < block.getNumSamples(); ++k)
        {
            if (remaining-- <= 0)
            {
                kind = random.nextInt (4);
                level = random.nextFloat();
                periodSamples = 20 + random.nextInt (400);
                remaining = (int)(0.5 * sampleRate);
            }
            const auto phase = (float)(position++ % periodSamples) / (float)periodSamples;
            float v = 0.0f;
            switch (kind)
            {
                case 0: v = 2.0f * random.nextFloat() - 1.0f; break;
                case 1: v = phase < 0.5f ? 1.0f : -1.0f; break;
                case 2: v = std::sin (juce::MathConstants<float>::twoPi * phase); break;
                default: break;
            }
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.setSample (c, k, level * v);
        }
    }

private:
    juce::Random random;
    juce::int64 position = 0;
    int remaining = 0, kind = 0, periodSamples = 100;
    float level = 0.0f;
};

void setPlain (juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
{
    auto* p = findParameter (instance, name);
    ASSERT_NE (p, nullptr) << name;
    p->setValue (normalised);
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (long)values.size() / 2, values.end());
    return values[values.size() / 2];
}

class HostAutomation : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostAutomation, EveryParameterRandomEveryBlockForAMinuteOfAudio)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;
    p.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p.prepareToPlay (sampleRate, maxBlock);

    AudioLoop audio (p, sampleRate, maxBlock, 2);
    VaryingInput input (11);
    juce::Random lengths (12);
    audio.fillInput = [&input] (juce::AudioBuffer<float>& b) { input.fill (b); };
    ParameterAutomation automation (p, 13);
    audio.nextBlockLength = [&lengths, &automation]
    {
        automation.waitForFreshRound();
        return lengths.nextInt (3) == 0 ? lengths.nextInt (maxBlock + 1) : maxBlock;
    };

    constexpr double seconds = 64.0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    automation.start();
    audio.start ((juce::int64) (seconds * sampleRate));
    while (audio.isRunning())
        juce::Thread::sleep (5);
    automation.stop();
    audio.stop();
    p.releaseResources();

    const auto& figures = audio.figures;
    EXPECT_EQ (figures.nonFiniteSamples, 0) << "first at sample " << figures.firstNonFiniteAt;
    EXPECT_LE (figures.peak, outputBound);
    EXPECT_GE (figures.secondsOfAudio (sampleRate), 60.0);
    EXPECT_GE (automation.rounds(), figures.blocks);
    expectRealtimeSafe (figures);

    std::cout << "[ figures  ] " << GetParam().name << ": " << automation.numParameters() << " parameters set in "
              << automation.rounds() << " rounds; " << describe (figures, sampleRate) << "; bound "
              << juce::String (outputBound, 0) << "; "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
}

// Flushing denormals is the processor's job. If it did not, the recirculating echo, its filters and
// the spring tanks would creep through the denormal range once the input stops: the host would
// receive millions of denormal samples, and every block would take longer (about 1.7 times as long
// on the AMD cores this runs on, many times longer on cores with a heavier denormal penalty). The
// samples are checked exactly; the time per block, measured in the audio thread's own CPU time so
// that other processes do not count, is compared two seconds at a time with the loud part of the
// same run, with room for a loaded machine.
TEST_P (HostAutomation, TimePerBlockStaysFlatWhenTheEchoDiesAway)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;

    // The shortest delay at nearly full feedback with the tone filter in the loop, so that the echo
    // passes the smallest normal float a few seconds after the input stops and then lingers below it;
    // once with the loop alone and once through the spring reverb.
    struct Setting
    {
        const char* name;
        float normalised;
    };
    const Setting loopSettings[] = {
        { "Tempo Sync", 0.0f },  { "Delay Time", 0.0f }, { "Feedback", 0.76f }, { "Tone On", 1.0f },
        { "Tone", 1.0f },        { "Drive", 0.0f },      { "Dry/Wet", 1.0f },   { "Character On", 1.0f },
        { "Wow/Flutter", 0.0f }, { "Duck", 0.3f },
    };
    const Setting springSettings[] = {
        { "Reverb Mode", 1.0f },
        { "Springs", 0.0f },
        { "Spring Tension", 0.0f },
        { "Spring Mix", 1.0f },
    };

    constexpr double loudSeconds = 4.0, quietSeconds = 26.0, windowSeconds = 2.0;
    constexpr double allowedSlowdown = 3.0;
    double worstRatio = 0.0;
    juce::int64 denormalSamples = 0;
    for (const auto springs : { false, true })
    {
        SCOPED_TRACE (springs ? "through the spring reverb" : "the loop alone");
        for (const auto& s : loopSettings)
            setPlain (p, s.name, s.normalised);
        setPlain (p, "Reverb On", springs ? 1.0f : 0.0f);
        if (springs)
            for (const auto& s : springSettings)
                setPlain (p, s.name, s.normalised);

        p.prepareToPlay (sampleRate, maxBlock);
        AudioLoop audio (p, sampleRate, maxBlock, 2);
        audio.recordBlockTimes = true;

        juce::Random noise (21);
        juce::int64 position = 0;
        const auto loudSamples = (juce::int64) (loudSeconds * sampleRate);
        audio.fillInput = [&] (juce::AudioBuffer<float>& b)
        {
            for (int k = 0; k < b.getNumSamples(); ++k)
            {
                const auto v = position + k < loudSamples ? 2.0f * noise.nextFloat() - 1.0f : 0.0f;
                for (int c = 0; c < b.getNumChannels(); ++c)
                    b.setSample (c, k, v);
            }
            position += b.getNumSamples();
        };
        audio.onOutput = [&denormalSamples] (const juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int k = 0; k < b.getNumSamples(); ++k)
                    if (std::fpclassify (b.getSample (c, k)) == FP_SUBNORMAL)
                        ++denormalSamples;
        };
        audio.render ((juce::int64) ((loudSeconds + quietSeconds) * sampleRate));
        p.releaseResources();
        EXPECT_EQ (audio.figures.nonFiniteSamples, 0);

        // The first second lets the caches warm up; the rest of the loud part is the reference.
        const auto blocksPerSecond = (long)(sampleRate / maxBlock);
        const auto windowBlocks = (long)(windowSeconds * (double)blocksPerSecond);
        const auto& times = audio.blockTimesNs;
        const auto loudEnd = (long)loudSeconds * blocksPerSecond;
        const auto loud = median ({ times.begin() + blocksPerSecond, times.begin() + loudEnd });
        ASSERT_GT (loud, 0.0);
        for (auto start = loudEnd; start + windowBlocks <= (long)times.size(); start += windowBlocks)
        {
            const auto quiet = median ({ times.begin() + start, times.begin() + start + windowBlocks });
            worstRatio = std::max (worstRatio, quiet / loud);
            EXPECT_LT (quiet, allowedSlowdown * loud) << "at second " << start / blocksPerSecond << " of the run";
        }
    }
    EXPECT_EQ (denormalSamples, 0) << "denormals reached the host";
    std::cout << "[ figures  ] " << GetParam().name << ": " << 2 * (loudSeconds + quietSeconds) << " s of audio, "
              << denormalSamples
              << " denormal samples; slowest quiet stretch against the loud part: " << juce::String (worstRatio, 2)
              << "x (allowed " << allowedSlowdown << "x)\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostAutomation, ::testing::ValuesIn (hostFormats()), formatName);
