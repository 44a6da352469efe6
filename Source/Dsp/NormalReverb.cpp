#include "Dsp/NormalReverb.h"

#include "Dsp/CombBank.h"

#include <algorithm>
#include <cstddef>
#include <limits>

void NormalReverb::Filter::setSize (int newSize)
{
    // The framework keeps the position when the size stays; a size below one sample (a sample rate
    // under 40 Hz) would never advance.
    newSize = std::max (1, newSize);
    if (newSize != size)
    {
        index = 0;
        buffer.assign ((size_t)newSize, 0.0f);
        size = newSize;
    }
    clear();
}

NormalReverb::NormalReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void NormalReverb::setSampleRate (double sampleRate)
{
    // In whole samples, as the framework sizes them.
    const auto intSampleRate = (int)sampleRate;
    constexpr auto tuningRate = static_cast<int> (tuningSampleRate);

    for (size_t i = 0; i < numCombs; ++i)
    {
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / tuningRate);
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / tuningRate);
    }
    for (size_t i = 0; i < numAllPasses; ++i)
    {
        allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / tuningRate);
        allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / tuningRate);
    }
    combLast.fill (0.0f);
    untilChannelWraps.fill (0); // positions may have been reset

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, 0.01);
}

void NormalReverb::reset() noexcept
{
    for (auto& channel : comb)
        for (auto& filter : channel)
            filter.clear();
    for (auto& channel : allPass)
        for (auto& filter : channel)
            filter.clear();
    combLast.fill (0.0f);
}

void NormalReverb::setParameters (const Parameters& newParameters) noexcept
{
    const auto frozen = newParameters.freezeMode >= 0.5f;
    const auto wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParameters;

    damping.setTargetValue (frozen ? 0.0f : parameters.damping * 0.4f);
    feedback.setTargetValue (frozen ? 1.0f : combFeedback (parameters.roomSize));
}

// The longest run from here in which no filter of the channels in use wraps its position. A channel's
// filters all advance together, so the distance to its next wrap is looked for only after a wrap.
int NormalReverb::runLength (int remaining, int numFilterChannels) noexcept
{
    auto length = std::min (remaining, maxRunLength);
    for (size_t c = 0; c < (size_t)numFilterChannels; ++c)
    {
        if (untilChannelWraps[c] <= 0)
        {
            auto until = std::numeric_limits<int>::max();
            for (const auto& filter : comb[c])
                until = std::min (until, filter.untilWrap());
            for (const auto& filter : allPass[c])
                until = std::min (until, filter.untilWrap());
            untilChannelWraps[c] = until;
        }
        length = std::min (length, untilChannelWraps[c]);
    }
    return length;
}

void NormalReverb::advanceChannel (size_t channel, int length) noexcept
{
    for (auto& filter : comb[channel])
        filter.advance (length);
    for (auto& filter : allPass[channel])
        filter.advance (length);
    untilChannelWraps[channel] -= length;
}

// Each smoother's next values for the run, in the order the framework takes them; the mono path
// leaves the second wet gain untouched, as the framework's does.
void NormalReverb::fillSmoothedValues (int length, bool stereo) noexcept
{
    const auto fill = [length] (juce::SmoothedValue<float>& smoother, std::array<float, maxRunLength>& run)
    {
        if (smoother.isSmoothing())
            for (int k = 0; k < length; ++k)
                run[(size_t)k] = smoother.getNextValue();
        else
            std::fill_n (run.begin(), length, smoother.getTargetValue());
    };

    fill (damping, dampRun);
    fill (feedback, feedbackRun);
    fill (dryGain, dryRun);
    fill (wetGain1, wet1Run);
    if (stereo)
        fill (wetGain2, wet2Run);
}

// The combs of the first numCombChannels channels over a run, in the widest form the processor has.
template <int numCombChannels> void NormalReverb::runCombs (const float* input, float* const* sums, int length) noexcept
{
    using Bank = CombBank<numCombs, numCombChannels>;
    float* lines[Bank::numCombs];
    for (int j = 0; j < Bank::numCombs; ++j)
    {
        auto& filter = comb[(size_t)(j / numCombs)][(size_t)(j % numCombs)];
        lines[j] = filter.buffer.data() + filter.index;
    }
    const CombBankRun run{ lines, combLast.data(), input, dampRun.data(), feedbackRun.data(), sums, length };
    Vector::Forms<Bank::template Kernel>::chosen() (run);
}

template class Vector::Forms<CombBank<NormalReverb::numCombs, 2>::Kernel>;
template class Vector::Forms<CombBank<NormalReverb::numCombs, 1>::Kernel>;

// A channel's allpasses in series over a run. An allpass reads what it wrote a whole delay earlier,
// and its delay is longer than the run, so no read of the run sees a write of it: each sample, or
// each vector of samples, goes through all four allpasses before the next.
void NormalReverb::runAllPasses (int channel, float* samples, int length) noexcept
{
    auto& filters = allPass[(size_t)channel];
    float* lines[numAllPasses];
    for (size_t i = 0; i < (size_t)numAllPasses; ++i)
        lines[i] = filters[i].buffer.data() + filters[i].index;

    const auto step = [&] (auto lanes, int k) KESTROVA_LANES_LAMBDA
    {
        using L = decltype (lanes);
        auto value = L::load (samples + k);
        for (auto* line : lines)
        {
            const auto bufferedValue = L::load (line + k);
            auto temp = value + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            L::store (line + k, temp);
            value = bufferedValue - value;
        }
        L::store (samples + k, value);
    };
    Vector::forEachStep<Vector::Lanes<4>> (length, step);
}

void NormalReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        const auto length = runLength (numSamples - start, 2);
        auto* l = left + start;
        auto* r = right + start;
        fillSmoothedValues (length, true);

        float input[maxRunLength], outL[maxRunLength], outR[maxRunLength];
        for (int k = 0; k < length; ++k)
            input[k] = (l[k] + r[k]) * gain;

        float* const sums[] = { outL, outR };
        runCombs<2> (input, sums, length);
        runAllPasses (0, outL, length);
        runAllPasses (1, outR, length);

        for (int k = 0; k < length; ++k)
        {
            const auto dry = dryRun[(size_t)k], wet1 = wet1Run[(size_t)k], wet2 = wet2Run[(size_t)k];
            l[k] = outL[k] * wet1 + outR[k] * wet2 + l[k] * dry;
            r[k] = outR[k] * wet1 + outL[k] * wet2 + r[k] * dry;
        }

        for (size_t c = 0; c < (size_t)numChannels; ++c)
            advanceChannel (c, length);
        start += length;
    }
}

void NormalReverb::processMono (float* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        const auto length = runLength (numSamples - start, 1);
        auto* s = samples + start;
        fillSmoothedValues (length, false);

        float input[maxRunLength], out[maxRunLength];
        for (int k = 0; k < length; ++k)
            input[k] = s[k] * gain;

        float* const sums[] = { out };
        runCombs<1> (input, sums, length);
        runAllPasses (0, out, length);

        for (int k = 0; k < length; ++k)
            s[k] = out[k] * wet1Run[(size_t)k] + s[k] * dryRun[(size_t)k];

        advanceChannel (0, length);
        start += length;
    }
}
