#pragma once

#include <cmath>

// The protective ceiling on everything written back into the delay lines.
//
// With a loop gain above 1 (feedback up to 1.3 with little or no drive, or the tone section off) the
// recirculating level would otherwise rise until it overflows, and the host would receive infinity
// and NaN. Levels up to kneeStart (+12 dBFS) pass bit for bit, so no ordinary setting is touched: a
// drive-limited self-oscillation peaks near +2.3 dBFS and even a full-scale input piling up at 100 %
// feedback stays well below it. Above the knee a tanh curve bends the level smoothly towards the
// ceiling (+18 dBFS), so a runaway loop settles into a tape-like saturation a fraction of a dB under
// it instead of a hard-clipped square wave, and the output stays finite and bounded forever.
namespace LoopLimiter
{
inline constexpr float kneeStart = 4.0f;
inline constexpr float ceiling = 8.0f;

float limitAboveKnee (float sample) noexcept;

inline float limit (float sample) noexcept
{
    // Written so that NaN also takes the slow path, where it becomes silence.
    if (std::abs (sample) <= kneeStart)
        return sample;

    return limitAboveKnee (sample);
}
} // namespace LoopLimiter
