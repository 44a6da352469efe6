#include "Dsp/SpringReverb.h"

#include <algorithm>
#include <cmath>

void SpringReverb::prepare (double sampleRate)
{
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
    const auto S = tensionStretch (springTensionAmount);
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

namespace
{
constexpr int maxRunLength = 64;

// The longest run from here, up to the given length, in which a line's read and write positions
// stay clear of the ring's end, and no read reaches a sample written within the run (a read D
// samples back sees a write of the same run only when the run is longer than D).
int runLengthFor (const IntegerDelayLine::Cursor& line, int length) noexcept
{
    auto readIndex = line.readPos + line.delayInt;
    if (readIndex >= line.totalSize)
        readIndex -= line.totalSize;
    length = std::min ({ length, readIndex + 1, line.writePos + 1 });
    return line.delayInt >= 1 ? std::min (length, line.delayInt) : length;
}

// Where a run's reads and writes start; both go one sample down the ring per sample.
float* readStart (const IntegerDelayLine::Cursor& line) noexcept
{
    auto readIndex = line.readPos + line.delayInt;
    if (readIndex >= line.totalSize)
        readIndex -= line.totalSize;
    return line.samples + readIndex;
}

void advance (IntegerDelayLine::Cursor& line, int length) noexcept
{
    line.readPos -= length;
    if (line.readPos < 0)
        line.readPos += line.totalSize;
    line.writePos -= length;
    if (line.writePos < 0)
        line.writePos += line.totalSize;
}

// One allpass stage over a run: each sample is read, filtered and written exactly as one pop and
// one push would, and no read of the run depends on a write of it, so the stage runs through the run
// before the next stage starts.
void allpassRun (IntegerDelayLine::Cursor& line, float g, const float* in, float* out, int length) noexcept
{
    const auto* read = readStart (line);
    auto* write = line.samples + line.writePos;
    for (int k = 0; k < length; ++k)
    {
        const auto v = read[-k];
        const auto y = v - g * in[k];
        write[-k] = in[k] + g * y;
        out[k] = y;
    }
}
} // namespace

void SpringReverb::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = std::min ({ input.getNumChannels(), output.getNumChannels(), 2 });
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());

    // Each chain, and each channel of it, has lines of its own, so one chain runs over a whole channel
    // before the next; the output collects the tank outputs in chain order, as a per-sample sum would.
    // Within a chain the samples go in runs in which every line reads and writes consecutive
    // positions and no read depends on a write of the run: each stage then filters a whole run.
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

            for (int start = 0; start < numSamples;)
            {
                auto length = std::min (numSamples - start, maxRunLength);
                for (const auto* line : { &line1, &line2, &line3, &tank })
                    length = runLengthFor (*line, length);

                float first[maxRunLength], second[maxRunLength];
                allpassRun (line1, a1.g, x + start, first, length);
                allpassRun (line2, a2.g, first, second, length);
                allpassRun (line3, a3.g, second, first, length);

                const auto* tankRead = readStart (tank);
                auto* tankWrite = tank.samples + tank.writePos;
                auto* out = sum + start;
                for (int k = 0; k < length; ++k)
                {
                    const auto v = tankRead[-k];
                    tankWrite[-k] = v * tankFeedback + first[k];
                    out[k] += v;
                }

                for (auto* line : { &line1, &line2, &line3, &tank })
                    advance (*line, length);
                start += length;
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
