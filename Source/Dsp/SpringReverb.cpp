#include "Dsp/SpringReverb.h"

#include <algorithm>
#include <cmath>

void SpringReverb::prepare (double sampleRate)
{
    static constexpr float chainScales[maxChains] = { 1.0f, 1.21f, 1.47f };
    const auto allpassMaximum = static_cast<int> (std::ceil (sampleRate * 30 * 0.001)) + 4;
    const auto tankMaximum = static_cast<int> (std::ceil (sampleRate * 90 * 0.001)) + 4;

    for (size_t i = 0; i < springChains.size(); ++i)
    {
        auto& chain = springChains[i];
        chain.scale = chainScales[i];
        for (auto& stage : chain.allpasses)
            for (auto& line : stage.line)
                line.setMaximumDelayInSamples (allpassMaximum);
        for (auto& line : chain.tank)
            line.setMaximumDelayInSamples (tankMaximum);
    }
    springSampleRate = sampleRate;
}

void SpringReverb::setSettings (int chainCount, float tension) noexcept
{
    springChainCount = std::clamp (chainCount, 1, maxChains);
    springTensionAmount = std::clamp (tension, 0.0f, 1.0f);

    // The delays only change with the tension, so they are set once per block rather than per sample.
    const auto S = 1.4f - 0.7f * springTensionAmount;
    const auto toSamples = [this] (float ms) { return static_cast<float> (ms * 0.001 * springSampleRate); };

    for (int i = 0; i < springChainCount; ++i)
    {
        auto& chain = springChains[(size_t)i];
        const auto s = S * chain.scale;
        for (size_t stage = 0; stage < chain.allpasses.size(); ++stage)
            for (auto& line : chain.allpasses[stage].line)
                line.setDelay (toSamples (s * chain.allpassTimesMs[stage]));
        for (auto& line : chain.tank)
            line.setDelay (toSamples (s * chain.tankTimeMs));
    }
}

float SpringReverb::processSample (int channel, float x) noexcept
{
    const auto c = static_cast<size_t> (channel);
    auto sum = 0.0f;

    for (int i = 0; i < springChainCount; ++i)
    {
        auto& chain = springChains[(size_t)i];
        auto input = x;
        for (auto& stage : chain.allpasses)
        {
            auto& line = stage.line[c];
            const auto v = line.popSample();
            const auto y = v - stage.g * input;
            line.pushSample (input + stage.g * y);
            input = y;
        }

        auto& tank = chain.tank[c];
        const auto v = tank.popSample();
        tank.pushSample (v * 0.93f + input);
        sum += v;
    }

    return sum / static_cast<float> (springChainCount);
}

void SpringReverb::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Each channel has lines of its own, so a whole channel runs before the next.
    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            channels[c][k] = processSample (c, channels[c][k]);
}
