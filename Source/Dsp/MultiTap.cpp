#include "Dsp/MultiTap.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
// Tap values come from state blocks and preset files; a value that is not a number counts as 0.
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

void MultiTap::update (const TapSettingsSet& taps, double sampleRate, int delayBufferLength) noexcept
{
    numActive = 0;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        auto& voice = tapVoices[i];
        const auto& tap = taps[i];
        voice.enabled = tap.enabled;
        voice.level = finiteOrZero (tap.level);

        if (!voice.enabled)
            continue;

        // Limited before narrowing to float, so that no time, however large, overflows.
        const auto delay = finiteOrZero (tap.timeMs) * 0.001 * sampleRate;
        voice.delay = static_cast<float> (std::clamp (delay, 0.0, static_cast<double> (delayBufferLength - 1)));

        const auto angle =
            (std::clamp (finiteOrZero (tap.pan), -1.0f, 1.0f) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        voice.gainLeft = std::cos (angle);
        voice.gainRight = std::sin (angle);

        weights[i] = LagrangeDelayLine::weightsFor (voice.delay);
        active[(size_t)numActive++] = static_cast<int> (i);
    }
}
