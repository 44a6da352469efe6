#include "Dsp/SpringReverb.h"

#include <algorithm>
#include <array>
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
    for (auto& level : inputLevels)
    {
        const auto target = level.getTargetValue();
        level.reset (sampleRate, 0.02);
        level.setCurrentAndTargetValue (target);
    }
}

void SpringReverb::setListeningChains (int count, bool atOnce) noexcept
{
    for (int i = 0; i < maxChains; ++i)
    {
        const auto target = i < count ? 1.0f : 0.0f;
        if (atOnce)
            inputLevels[(size_t)i].setCurrentAndTargetValue (target);
        else
            inputLevels[(size_t)i].setTargetValue (target);
    }
}

bool SpringReverb::isFadingOut() const noexcept
{
    for (const auto& level : inputLevels)
        if (level.isSmoothing() && level.getTargetValue() == 0.0f)
            return true;
    return false;
}

void SpringReverb::copyStateFrom (const SpringReverb& other) noexcept
{
    for (size_t i = 0; i < springChains.size(); ++i)
    {
        auto& chain = springChains[i];
        const auto& from = other.springChains[i];
        for (size_t stage = 0; stage < chain.allpasses.size(); ++stage)
        {
            for (size_t c = 0; c < chain.allpasses[stage].line.size(); ++c)
                chain.allpasses[stage].line[c].copyStateFrom (from.allpasses[stage].line[c]);
            chain.allpasses[stage].g = from.allpasses[stage].g;
        }
        for (size_t c = 0; c < chain.tank.size(); ++c)
            chain.tank[c].copyStateFrom (from.tank[c]);
        chain.allpassTimesMs = from.allpassTimesMs;
        chain.tankTimeMs = from.tankTimeMs;
        chain.scale = from.scale;
    }
    inputLevels = other.inputLevels;
    springChainCount = other.springChainCount;
    springTensionAmount = other.springTensionAmount;
    springSampleRate = other.springSampleRate;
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

// One sample, or one vector of samples, of a spring: its three allpass stages and the tank, each line
// read before it is written, as one pop and one push per line would; gives what the tank sends out.
template <typename L>
KESTROVA_LANES_INLINE typename L::Floats chainStep (const SpringRunLine* lines, int i, typename L::Floats x,
                                                    const SpringGains& g) noexcept
{
    const auto y1 = L::load (lines[0].read + i) - g.g1 * x;
    L::store (lines[0].write + i, x + g.g1 * y1);
    const auto y2 = L::load (lines[1].read + i) - g.g2 * y1;
    L::store (lines[1].write + i, y1 + g.g2 * y2);
    const auto y3 = L::load (lines[2].read + i) - g.g3 * y2;
    L::store (lines[2].write + i, y2 + g.g3 * y3);
    const auto tank = L::load (lines[3].read + i);
    L::store (lines[3].write + i, tank * SpringReverb::tankFeedback + y3);
    return tank;
}

template <typename V>
KESTROVA_LANES_INLINE void SpringRuns<V>::run (const SpringRunLine* lines, const SpringGains* gains, int numChains,
                                               const float* input, float* sum, int length) noexcept
{
    for (int chain = 0; chain < numChains; ++chain)
    {
        const auto* chainLines = lines + chain * linesPerChain;
        const auto& g = gains[chain];
        Vector::forEachStep<V> (length,
                                [&] (auto lanes, int i) KESTROVA_LANES_LAMBDA
                                {
                                    using L = decltype (lanes);
                                    const auto tank = chainStep<L> (chainLines, i, L::load (input + i), g);
                                    L::store (sum + i, L::load (sum + i) + tank);
                                });
    }
}

template class Vector::Forms<SpringRuns>;

namespace
{
constexpr int maxRunLength = 64;
constexpr int linesPerChain = SpringRuns<Vector::OneSample>::linesPerChain;

// How many samples a run from here may hold on one line: its read and write positions stay clear of
// the ring's end, and no read reaches a sample written within the run (a read D samples back sees a
// write of the same run only when the run is longer than D). The lines' limits do not depend on one
// another, so the shortest is a short chain of minimums.
int roomOnLine (const IntegerDelayLine::Cursor& line) noexcept
{
    const auto room = RingPositions::stepsBeforeWrap (std::min (line.readIndex(), line.writePos));
    return line.delayInt >= 1 ? std::min (room, line.delayInt) : room;
}

SpringRunLine runOnLine (const IntegerDelayLine::Cursor& line, int length) noexcept
{
    return { line.samples + line.readIndex() - (length - 1), line.samples + line.writePos - (length - 1) };
}

std::array<SpringGains, SpringReverb::maxChains>
gainsOf (const std::array<SpringChain, SpringReverb::maxChains>& chains, int numChains) noexcept
{
    std::array<SpringGains, SpringReverb::maxChains> gains{};
    for (int i = 0; i < numChains; ++i)
    {
        const auto& stages = chains[(size_t)i].allpasses;
        gains[(size_t)i] = { stages[0].g, stages[1].g, stages[2].g };
    }
    return gains;
}

// One channel's block on its first numLines lines, in runs in which every line reads and writes
// consecutive positions and no read depends on a write of the run: body (lines, start, length) for
// each run. The lines' positions go back to them at the end.
template <typename LineOf, typename Body>
void forEachRun (LineOf&& lineOf, int channel, int numLines, int numSamples, Body&& body) noexcept
{
    std::array<IntegerDelayLine::Cursor, SpringReverb::maxChains * linesPerChain> cursors;
    for (int i = 0; i < numLines; ++i)
        cursors[(size_t)i] = lineOf (i, channel).getCursor();

    for (int start = 0; start < numSamples;)
    {
        auto length = std::min (numSamples - start, maxRunLength);
        for (int i = 0; i < numLines; ++i)
            length = std::min (length, roomOnLine (cursors[(size_t)i]));

        std::array<SpringRunLine, SpringReverb::maxChains * linesPerChain> lines;
        for (int i = 0; i < numLines; ++i)
            lines[(size_t)i] = runOnLine (cursors[(size_t)i], length);

        body (lines.data(), start, length);

        for (int i = 0; i < numLines; ++i)
            cursors[(size_t)i].moveBy (length);
        start += length;
    }

    for (int i = 0; i < numLines; ++i)
        lineOf (i, channel).setCursor (cursors[(size_t)i]);
}

// The springs' run in the widest form the processor has.
void runSprings (const SpringRunLine* lines, const SpringGains* gains, int numChains, const float* input, float* sum,
                 int length) noexcept
{
    Vector::Forms<SpringRuns>::chosen() (lines, gains, numChains, input, sum, length);
}
} // namespace

// Line i of a channel: spring i / linesPerChain's allpass stages, then its tank.
IntegerDelayLine& SpringReverb::lineOf (int line, int channel) noexcept
{
    auto& chain = springChains[(size_t)(line / linesPerChain)];
    const auto slot = (size_t)(line % linesPerChain);
    return slot < chain.allpasses.size() ? chain.allpasses[slot].line[(size_t)channel] : chain.tank[(size_t)channel];
}

void SpringReverb::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = std::min ({ input.getNumChannels(), output.getNumChannels(), 2 });
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    const auto numSummed = springChainCount;

    // While every spring listens fully or not at all, the summed springs share one input and one run.
    // Otherwise each spring runs with its own input, and one beyond the summed ones runs only while
    // its input ramps down.
    auto ramping = false;
    auto numRunning = numSummed;
    for (int i = 0; i < maxChains; ++i)
    {
        const auto& level = inputLevels[(size_t)i];
        ramping = ramping || level.isSmoothing() || (i < numSummed && level.getTargetValue() != 1.0f);
        if (i >= numSummed && level.isSmoothing())
            numRunning = i + 1;
    }
    const auto gains = gainsOf (springChains, numRunning);
    const auto lineOfThis = [this] (int line, int channel) -> IntegerDelayLine& { return lineOf (line, channel); };
    const auto count = static_cast<float> (numSummed);

    // Each channel has lines of its own, so one channel runs through the block before the next.
    auto levelsAtEnd = inputLevels;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* x = input.getReadPointer (c);
        auto* out = output.getWritePointer (c);
        auto levels = inputLevels; // both channels ramp alike

        forEachRun (lineOfThis, c, numRunning * linesPerChain, numSamples,
                    [&] (const SpringRunLine* lines, int start, int length)
                    {
                        float reversedInput[maxRunLength], reversedSum[maxRunLength], unheard[maxRunLength];
                        std::fill (reversedSum, reversedSum + length, 0.0f);
                        if (!ramping)
                        {
                            for (int i = 0; i < length; ++i)
                                reversedInput[i] = x[start + length - 1 - i];
                            runSprings (lines, gains.data(), numSummed, reversedInput, reversedSum, length);
                        }
                        else
                        {
                            // In spring order, into the sum or (going out) nowhere.
                            std::fill (unheard, unheard + length, 0.0f);
                            for (int chain = 0; chain < numRunning; ++chain)
                            {
                                auto& level = levels[(size_t)chain];
                                for (int i = 0; i < length; ++i)
                                    reversedInput[length - 1 - i] = x[start + i] * level.getNextValue();
                                runSprings (lines + chain * linesPerChain, gains.data() + chain, 1, reversedInput,
                                            chain < numSummed ? reversedSum : unheard, length);
                            }
                        }
                        for (int i = 0; i < length; ++i)
                            out[start + length - 1 - i] = reversedSum[i] / count;
                    });
        levelsAtEnd = levels;
    }
    inputLevels = levelsAtEnd;
}
