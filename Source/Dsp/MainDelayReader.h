#pragma once

#include "Dsp/LagrangeDelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstddef>

// The main read of the delay lines and how it follows a change of delay time: Repitch glides the read
// delay (the echo changes pitch while it moves), Fade crossfades an old and a new read position,
// Jump moves at once. A change of half a sample or less is not treated as a change.
class MainDelayReader
{
public:
    enum Mode
    {
        repitch = 0,
        fade = 1,
        jump = 2
    };

    void prepare (double sampleRate);

    // Once per block: the target delay in samples (already limited to the buffer), the mode and the
    // glide or crossfade time.
    void setTarget (float targetDelay, int mode, float glideTimeMs) noexcept;

    // Once per block, before its samples. When the read delays cannot move during the block (no
    // glide or crossfade under way, no modulation), their interpolation weights are worked out here
    // once instead of at every sample.
    void beginBlock (bool unmodulated, float maxDelay) noexcept;

    // Once per sample, before anything is written: the delayed sample of each line, with the
    // modulation offset added to every read position; advances each line's read position by one.
    // Both channels read at the same delays.
    // When the two lines are in step (see LagrangeDelayLine::Cursor::inStep) their reads share the
    // index arithmetic.
    template <int numChannels, typename Lines>
    void read (Lines& lines, float offset, float maxDelay, float* delayed, bool inStep) noexcept
    {
        if (timeMode == fade)
        {
            const auto x = fadeSmoother.getNextValue();
            if (!steady)
            {
                fromWeights = LagrangeDelayLine::weightsFor (clampDelay (fadeFromDelay + offset, maxDelay));
                lastReadDelay = clampDelay (fadeToDelay + offset, maxDelay);
                toWeights = LagrangeDelayLine::weightsFor (lastReadDelay);
            }
            float fromSample[2], toSample[2];
            readAll<numChannels> (lines, fromWeights, fromSample, inStep);
            readAll<numChannels> (lines, toWeights, toSample, inStep);
            for (int c = 0; c < numChannels; ++c)
            {
                lines[(size_t)c].advance();
                delayed[c] = fromSample[c] + (toSample[c] - fromSample[c]) * x;
            }
        }
        else
        {
            if (!steady)
            {
                lastReadDelay = clampDelay (delaySmoother.getNextValue() + offset, maxDelay);
                toWeights = LagrangeDelayLine::weightsFor (lastReadDelay);
            }
            readAll<numChannels> (lines, toWeights, delayed, inStep);
            for (int c = 0; c < numChannels; ++c)
                lines[(size_t)c].advance();
        }
    }

    // The shortest delay any read of the coming block can take, wobbled by at most deepestOffset samples
    // either way (0 when unmodulated): bounded by the glide's or the crossfade's positions, less one
    // sample for the interpolation's reach. A read of exactly 0 samples takes only the oldest sample,
    // which no write of the block reaches: after the crossfade that starts Fade mode the old position
    // stays there, and it does not count.
    float shortestReadDelay (float deepestOffset, bool unmodulated) const noexcept
    {
        auto shortest = std::min (delaySmoother.getCurrentValue(), delaySmoother.getTargetValue());
        if (timeMode == fade)
        {
            const auto fromReadsOldest = fadeFromDelay == 0.0f && unmodulated;
            shortest = fromReadsOldest ? fadeToDelay : std::min (fadeFromDelay, fadeToDelay);
        }
        return shortest - (deepestOffset + 1.0f);
    }

    // The delay of the last read; in Fade mode that of the new position, which is read second.
    float getLastReadDelay() const noexcept { return lastReadDelay; }

    // Whether every read of the block is a single read with the weights beginBlock worked out, so a
    // run of them can be made at once (see LagrangeDelayLine::Cursor::readRun).
    bool readsSteadily() const noexcept { return steady && timeMode != fade; }
    const LagrangeDelayLine::Read& steadyWeights() const noexcept { return toWeights; }

    juce::SmoothedValue<float> delaySmoother;
    int timeMode = repitch;
    float fadeFromDelay = 0.0f, fadeToDelay = 0.0f;
    juce::SmoothedValue<float> fadeSmoother{ 1.0f };
    float glideMs = 30.0f;

private:
    template <int numChannels, typename Lines>
    static void readAll (const Lines& lines, const LagrangeDelayLine::Read& weights, float* out, bool inStep) noexcept
    {
        if (numChannels == 2 && inStep)
            LagrangeDelayLine::Cursor::readPair (lines[0], lines[1], weights, out[0], out[1]);
        else
            for (int c = 0; c < numChannels; ++c)
                out[c] = lines[(size_t)c].read (weights);
    }

    static float clampDelay (float d, float maxDelay) noexcept
    {
        return d < 0.0f ? 0.0f : (maxDelay < d ? maxDelay : d);
    }

    double sampleRate = 44100.0;
    bool steady = false;
    float lastReadDelay = 0.0f;
    LagrangeDelayLine::Read fromWeights, toWeights;
};
