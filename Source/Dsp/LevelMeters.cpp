#include "Dsp/LevelMeters.h"

#include <cmath>

void LevelMeters::prepare (double sampleRate)
{
    // 5 ms as the single-precision constant it is written as, widened.
    attackBase = static_cast<float> (std::exp (-1.0 / (sampleRate * static_cast<double> (0.005f))));
    releaseBase = static_cast<float> (std::exp (-1.0 / (sampleRate * 0.25)));
    tapEnvelopes.fill (0.0f);
    coefficientsBlockLength = -1;
}

void LevelMeters::update (const std::array<float, numTapVoices>& tapPeaks, float wetPeak, int numSamples) noexcept
{
    // Hosts mostly keep one block length, so the powers are worked out again only when it changes.
    if (numSamples != coefficientsBlockLength)
    {
        const auto n = static_cast<float> (numSamples);
        attackPower = std::pow (attackBase, n);
        releasePower = std::pow (releaseBase, n);
        coefficientsBlockLength = numSamples;
    }
    const auto a = attackPower, r = releasePower;

    const auto follow = [a, r] (float& e, float p)
    {
        const auto c = p > e ? a : r;
        e = c * e + (1.0f - c) * p;
    };

    for (size_t i = 0; i < tapEnvelopes.size(); ++i)
        follow (tapEnvelopes[i], tapPeaks[i]);
    follow (wetEnvelope, wetPeak);
}
