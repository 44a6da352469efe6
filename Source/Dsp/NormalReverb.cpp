#include "Dsp/NormalReverb.h"

#include "Dsp/Lanes.h"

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
    const auto intSampleRate = (int)sampleRate;

    for (size_t i = 0; i < numCombs; ++i)
    {
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }
    for (size_t i = 0; i < numAllPasses; ++i)
    {
        allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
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

// The combs of the first numLanes / 8 channels, one lane each, over a run. Each lane takes exactly the
// framework's steps for its comb; the outputs of a channel's combs are summed from zero in comb order.
template <int numLanes> void NormalReverb::runCombs (const float* input, float* const* sums, int length) noexcept
{
    float* lines[static_cast<std::size_t> (numLanes)];
    for (int j = 0; j < numLanes; ++j)
    {
        auto& filter = comb[(size_t)(j / numCombs)][(size_t)(j % numCombs)];
        lines[j] = filter.buffer.data() + filter.index;
    }

#if defined(__GNUC__)
    using Four = Lanes<4>;
    constexpr int numVectors = numLanes / 4;
    Four::Floats last[static_cast<std::size_t> (numVectors)];
    for (int q = 0; q < numVectors; ++q)
        for (int i = 0; i < 4; ++i)
            last[q][i] = combLast[(size_t)(4 * q + i)];

    // One comb step of four combs at sample k: o holds what they read, and leaves with what they write.
    const auto step = [&] (Four::Floats& o, Four::Floats& lastOfThese, int k)
    {
        const auto damp = dampRun[(size_t)k];
        auto l = (o * Four::broadcast (1.0f - damp)) + (lastOfThese * Four::broadcast (damp));
        JUCE_UNDENORMALISE (l);
        lastOfThese = l;
        auto t = Four::broadcast (input[k]) + (l * Four::broadcast (feedbackRun[(size_t)k]));
        JUCE_UNDENORMALISE (t);
        o = t;
    };

    // Four samples at a time: each comb reads and writes four consecutive samples with one load and
    // one store (its delay is longer than the run, so none of them reads what this run writes), the
    // sums add whole rows, and the steps run on the transposed rows, four combs to a vector.
    int k = 0;
    for (; k + 4 <= length; k += 4)
    {
        Four::Floats rows[static_cast<std::size_t> (numLanes)];
        for (int j = 0; j < numLanes; ++j)
            rows[j] = Four::load (lines[j] + k);

        for (int c = 0; c < numLanes / numCombs; ++c)
        {
            auto sum = Four::broadcast (0.0f);
            for (int i = 0; i < numCombs; ++i)
                sum += rows[c * numCombs + i];
            Four::store (sums[c] + k, sum);
        }

        for (int q = 0; q < numVectors; ++q)
            transpose (rows[4 * q], rows[4 * q + 1], rows[4 * q + 2], rows[4 * q + 3]);
        for (int s = 0; s < 4; ++s)
            for (int q = 0; q < numVectors; ++q)
                step (rows[4 * q + s], last[q], k + s);
        for (int q = 0; q < numVectors; ++q)
        {
            transpose (rows[4 * q], rows[4 * q + 1], rows[4 * q + 2], rows[4 * q + 3]);
            for (int i = 0; i < 4; ++i)
                Four::store (lines[4 * q + i] + k, rows[4 * q + i]);
        }
    }

    // The rest of the run, one sample at a time.
    for (; k < length; ++k)
    {
        float out[static_cast<std::size_t> (numLanes)];
        for (int q = 0; q < numVectors; ++q)
        {
            Four::Floats o = { lines[4 * q][k], lines[4 * q + 1][k], lines[4 * q + 2][k], lines[4 * q + 3][k] };
            for (int i = 0; i < 4; ++i)
                out[4 * q + i] = o[i];
            step (o, last[q], k);
            for (int i = 0; i < 4; ++i)
                lines[4 * q + i][k] = o[i];
        }
#else
    float last[numLanes];
    for (int j = 0; j < numLanes; ++j)
        last[j] = combLast[(size_t)j];

    for (int k = 0; k < length; ++k)
    {
        const auto in = input[k];
        const auto damp = dampRun[(size_t)k];
        const auto keep = 1.0f - damp;
        const auto feedbackLevel = feedbackRun[(size_t)k];

        float out[static_cast<std::size_t> (numLanes)];
        for (int j = 0; j < numLanes; ++j)
        {
            out[j] = lines[j][k];
            auto l = (out[j] * keep) + (last[j] * damp);
            JUCE_UNDENORMALISE (l);
            last[j] = l;
            auto t = in + (l * feedbackLevel);
            JUCE_UNDENORMALISE (t);
            lines[j][k] = t;
        }
#endif

        for (int c = 0; c < numLanes / numCombs; ++c)
        {
            auto sum = 0.0f;
            for (int i = 0; i < numCombs; ++i)
                sum += out[c * numCombs + i];
            sums[c][k] = sum;
        }
    }

#if defined(__GNUC__)
    for (int q = 0; q < numVectors; ++q)
        for (int i = 0; i < 4; ++i)
            combLast[(size_t)(4 * q + i)] = last[q][i];
#else
    for (int j = 0; j < numLanes; ++j)
        combLast[(size_t)j] = last[j];
#endif
}

// A channel's allpasses in series over a run. An allpass reads what it wrote a whole delay earlier,
// and its delay is longer than the run, so no read of the run sees a write of it: each sample, or
// each vector of samples, goes through all four allpasses before the next.
void NormalReverb::runAllPasses (int channel, float* samples, int length) noexcept
{
    auto& filters = allPass[(size_t)channel];
    float* lines[numAllPasses];
    for (size_t i = 0; i < (size_t)numAllPasses; ++i)
        lines[i] = filters[i].buffer.data() + filters[i].index;

    const auto step = [] (auto& value, auto& stored)
    {
        const auto bufferedValue = stored;
        auto temp = value + (bufferedValue * 0.5f);
        JUCE_UNDENORMALISE (temp);
        stored = temp;
        value = bufferedValue - value;
    };

    int k = 0;
#if defined(__GNUC__)
    using Four = Lanes<4>;
    for (; k + 4 <= length; k += 4)
    {
        auto value = Four::load (samples + k);
        for (auto* line : lines)
        {
            auto stored = Four::load (line + k);
            step (value, stored);
            Four::store (line + k, stored);
        }
        Four::store (samples + k, value);
    }
#endif
    for (; k < length; ++k)
        for (auto* line : lines)
            step (samples[k], line[k]);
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
        runCombs<numCombs * 2> (input, sums, length);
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
        runCombs<numCombs> (input, sums, length);
        runAllPasses (0, out, length);

        for (int k = 0; k < length; ++k)
            s[k] = out[k] * wet1Run[(size_t)k] + s[k] * dryRun[(size_t)k];

        advanceChannel (0, length);
        start += length;
    }
}
