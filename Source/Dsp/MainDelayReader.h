#pragma once

#include "Dsp/LagrangeDelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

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

    // Once per sample, before anything is written: the delayed sample of each line, with the
    // modulation offset added to every read position; advances each line's read position by one.
    void read (std::array<LagrangeDelayLine, 2>& lines, int numChannels, float offset, float maxDelay,
               float* delayed) noexcept
    {
        if (timeMode == fade)
        {
            const auto x = fadeSmoother.getNextValue();
            const auto a = clampDelay (fadeFromDelay + offset, maxDelay);
            const auto b = clampDelay (fadeToDelay + offset, maxDelay);
            for (int c = 0; c < numChannels; ++c)
            {
                auto& line = lines[(size_t)c];
                const auto fromSample = line.popSample (a, false);
                const auto toSample = line.popSample (b, true);
                delayed[c] = fromSample + (toSample - fromSample) * x;
            }
        }
        else
        {
            const auto u = clampDelay (delaySmoother.getNextValue() + offset, maxDelay);
            for (int c = 0; c < numChannels; ++c)
                delayed[c] = lines[(size_t)c].popSample (u, true);
        }
    }

    juce::SmoothedValue<float> delaySmoother;
    int timeMode = repitch;
    float fadeFromDelay = 0.0f, fadeToDelay = 0.0f;
    juce::SmoothedValue<float> fadeSmoother{ 1.0f };
    float glideMs = 30.0f;

private:
    static float clampDelay (float d, float maxDelay) noexcept
    {
        return d < 0.0f ? 0.0f : (maxDelay < d ? maxDelay : d);
    }

    double sampleRate = 44100.0;
};
