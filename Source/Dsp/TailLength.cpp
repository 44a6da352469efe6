#include "Dsp/TailLength.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TailLength
{
namespace
{
// ln (1000): a fall of 60 dB.
const double sixtyDecibels = std::log (1000.0);

// The main lines hold 2.05 s; every delay read from them is limited to that.
constexpr double longestDelaySeconds = 2.05;
// Wow and flutter move the main read by at most the lines' spare 50 ms.
constexpr double wowExcursionSeconds = 0.05;
// A reversed grain plays a 300 ms slice after it was written: up to two slices late.
constexpr double reverseLagSeconds = 0.6;

double finiteOrZero (double value) noexcept
{
    return std::isfinite (value) ? value : 0.0;
}

// The time a feedback-delay of round trip `loopSeconds` and gain `gain` (< 1) takes to fall 60 dB.
double decaySeconds (double loopSeconds, double gain) noexcept
{
    return gain > 0.0 ? loopSeconds * sixtyDecibels / -std::log (gain) : 0.0;
}

double reverbSeconds (const EngineSettings& s) noexcept
{
    if (!s.reverbOn)
        return 0.0;

    if (s.springMode)
    {
        // The longest tank in use (its spring's scale at the lowest tension) recirculating at 0.93,
        // after the three allpass stages before it.
        constexpr float chainScales[] = { 1.0f, 1.21f, 1.47f };
        const auto scale = chainScales[std::clamp (s.springCount, 1, 3) - 1];
        const auto stretch = (1.4 - 0.7 * std::clamp (finiteOrZero (s.springTension), 0.0, 1.0)) * scale;
        return decaySeconds (stretch * 0.023, 0.93) + stretch * (0.0037 + 0.0063 + 0.010);
    }

    // The algorithmic room: its longest comb (1617 + 23 samples at 44.1 kHz) recirculating at
    // size * 0.28 + 0.7.
    const auto size = std::clamp (finiteOrZero (s.reverbSize), 0.0, 1.0);
    return decaySeconds ((1617.0 + 23.0) / 44100.0, size * 0.28 + 0.7);
}
} // namespace

double loopGain (const EngineSettings& s) noexcept
{
    // q = z + m * drive * (tanh (k z) / tanh (k) - z), m being the tone section's mix (1 while it is
    // on): its slope at zero is 1 + m * drive * (k / tanh (k) - 1).
    const auto drive = s.toneOn ? finiteOrZero (s.drive) : 0.0;
    const auto k = 1.0 + 4.0 * drive * drive;
    const auto slope = 1.0 + drive * (k / std::tanh (k) - 1.0);
    return std::max (0.0, finiteOrZero (s.feedback)) * std::max (1.0, slope);
}

double seconds (const EngineSettings& s, const TapSettingsSet& taps) noexcept
{
    constexpr auto infinite = std::numeric_limits<double>::infinity();

    const auto gain = loopGain (s);
    if ((s.characterOn && s.freeze) || gain >= 1.0)
        return infinite;

    const auto delaySeconds = std::clamp (finiteOrZero (s.delayTimeMs) * 0.001, 0.0, longestDelaySeconds);
    auto roundTrip = delaySeconds;
    if (s.characterOn && s.wowFlutterAmount > 0.0f)
        roundTrip = std::min (roundTrip + wowExcursionSeconds, longestDelaySeconds);
    if (s.characterOn && s.reverseEnabled)
        roundTrip += reverseLagSeconds;

    // The last reader of the lines: the main read, or a later tap.
    auto lastRead = roundTrip;
    for (const auto& tap : taps)
        if (tap.enabled && tap.level > 0.0f)
            lastRead = std::max (lastRead, std::clamp (finiteOrZero (tap.timeMs) * 0.001, 0.0, longestDelaySeconds));

    const auto tail = lastRead + decaySeconds (roundTrip, gain) + reverbSeconds (s);
    return std::min (tail, maxTailSeconds);
}
} // namespace TailLength
