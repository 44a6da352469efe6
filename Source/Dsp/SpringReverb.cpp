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

void SpringReverb::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = std::min ({ input.getNumChannels(), output.getNumChannels(), 2 });
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());

    // Each chain, and each channel of it, has lines of its own, so one chain runs over a whole channel
    // before the next; the output collects the tank outputs in chain order, as a per-sample sum would.
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* x = input.getReadPointer (c);
        auto* sum = output.getWritePointer (c);
        std::fill (sum, sum + numSamples, 0.0f);

        for (int i = 0; i < springChainCount; ++i)
        {
            auto& chain = springChains[(size_t)i];
            auto& a1 = chain.allpasses[0];
            auto& a2 = chain.allpasses[1];
            auto& a3 = chain.allpasses[2];
            auto line1 = a1.line[(size_t)c].getCursor();
            auto line2 = a2.line[(size_t)c].getCursor();
            auto line3 = a3.line[(size_t)c].getCursor();
            auto tank = chain.tank[(size_t)c].getCursor();
            const auto g1 = a1.g, g2 = a2.g, g3 = a3.g;

            const auto allpass = [] (IntegerDelayLine::Cursor& line, float g, float in)
            {
                const auto v = line.pop();
                const auto y = v - g * in;
                line.push (in + g * y);
                return y;
            };

            for (int k = 0; k < numSamples; ++k)
            {
                const auto dispersed = allpass (line3, g3, allpass (line2, g2, allpass (line1, g1, x[k])));
                const auto v = tank.pop();
                tank.push (v * 0.93f + dispersed);
                sum[k] += v;
            }

            a1.line[(size_t)c].setCursor (line1);
            a2.line[(size_t)c].setCursor (line2);
            a3.line[(size_t)c].setCursor (line3);
            chain.tank[(size_t)c].setCursor (tank);
        }

        const auto count = static_cast<float> (springChainCount);
        for (int k = 0; k < numSamples; ++k)
            sum[k] = sum[k] / count;
    }
}
