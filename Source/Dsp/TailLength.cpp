#include "Dsp/TailLength.h"

#include "Dsp/DriveCurve.h"
#include "Dsp/EchoEngine.h"
#include "Dsp/NormalReverb.h"
#include "Dsp/SpringReverb.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace TailLength
{
namespace
{
// ln (1000): a fall of 60 dB.
const double sixtyDecibels = std::log (1000.0);

// Every delay read from the main lines is limited to what they hold.
constexpr double longestDelaySeconds = EchoEngine::lineSeconds;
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
        // The longest tank in use (the last spring's) recirculating, after the allpass stages before it.
        const SpringChain nominal;
        const auto tension = static_cast<float> (std::clamp (finiteOrZero (s.springTension), 0.0, 1.0));
        const auto scale = SpringReverb::chainScales[std::clamp (s.springCount, 1, SpringReverb::maxChains) - 1];
        const auto stretch = SpringReverb::tensionStretch (tension) * scale * 0.001;
        auto allpassMs = 0.0;
        for (const auto ms : nominal.allpassTimesMs)
            allpassMs += ms;
        return decaySeconds (stretch * nominal.tankTimeMs, SpringReverb::tankFeedback) + stretch * allpassMs;
    }

    // The algorithmic room: its longest comb (the right channel's) recirculating.
    const auto size = static_cast<float> (std::clamp (finiteOrZero (s.reverbSize), 0.0, 1.0));
    const auto longestComb =
        *std::max_element (std::begin (NormalReverb::combTunings), std::end (NormalReverb::combTunings)) +
        NormalReverb::stereoSpread;
    return decaySeconds (longestComb / NormalReverb::tuningSampleRate, NormalReverb::combFeedback (size));
}
} // namespace

double loopGain (const EngineSettings& s) noexcept
{
    // q = z + m * drive * (tanh (k z) / tanh (k) - z), m being the tone section's mix (1 while it is
    // on): its slope at zero is 1 + m * drive * (k / tanh (k) - 1).
    const auto drive = s.toneOn ? finiteOrZero (s.drive) : 0.0;
    const auto k = DriveCurve::steepness (drive);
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
