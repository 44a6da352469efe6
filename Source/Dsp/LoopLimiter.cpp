/*
 * Bends magnitudes above the knee towards the ceiling, keeping their sign.
 */
#include "Dsp/LoopLimiter.h"

float LoopLimiter::limitAboveKnee (float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    if (!(magnitude > kneeStart))
        return 0.0f;

    constexpr auto range = ceiling - kneeStart;
    // Magnitude 8 gives about 7.05, infinity gives 8.
    const auto bent = kneeStart + range * std::tanh ((magnitude - kneeStart) / range);
    return std::copysign (bent, sample);
}
