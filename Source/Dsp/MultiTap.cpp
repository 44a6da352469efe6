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
    // A tap's delay, pan gains and interpolation weights depend only on its time and pan (and the
    // sample rate and line length), so they are worked out again only when one of those changed.
    if (sampleRate != cookedSampleRate || delayBufferLength != cookedBufferLength)
    {
        cooked.fill (false);
        cookedSampleRate = sampleRate;
        cookedBufferLength = delayBufferLength;
    }

    numActive = 0;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        auto& voice = tapVoices[i];
        const auto& tap = taps[i];
        voice.enabled = tap.enabled;
        // Everything the program writes keeps a tap's level within 0..1; a damaged state block or
        // preset may hold any number, and a level of 1e30 would overflow the echo to infinity.
        voice.level = std::clamp (finiteOrZero (tap.level), 0.0f, 1.0f);

        if (!voice.enabled)
            continue;

        if (!(cooked[i] && tap.timeMs == cookedFrom[i].timeMs && tap.pan == cookedFrom[i].pan))
            cook (i, tap, sampleRate, delayBufferLength);

        activeTaps[(size_t)numActive++] = { weights[i], voice.level, voice.gainLeft, voice.gainRight,
                                            static_cast<int> (i) };
    }
}

// A tap's delay, pan gains and interpolation weights from its time and pan.
void MultiTap::cook (size_t i, const TapSettings& tap, double sampleRate, int delayBufferLength) noexcept
{
    auto& voice = tapVoices[i];

    // Limited before narrowing to float, so that no time, however large, overflows.
    const auto delay = finiteOrZero (tap.timeMs) * 0.001 * sampleRate;
    voice.delay = static_cast<float> (std::clamp (delay, 0.0, static_cast<double> (delayBufferLength - 1)));

    const auto angle =
        (std::clamp (finiteOrZero (tap.pan), -1.0f, 1.0f) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    voice.gainLeft = std::cos (angle);
    voice.gainRight = std::sin (angle);

    weights[i] = LagrangeDelayLine::weightsFor (voice.delay);
    cookedFrom[i] = tap;
    cooked[i] = true;
}
