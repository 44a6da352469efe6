#pragma once

#include <algorithm>

// Lowers the echo while the dry input is loud: a peak follower (5 ms attack, 200 ms release) on the
// input, turned into a gain that never goes below 0.05 (about -26 dB).
class Ducker
{
public:
    void prepare (double sampleRate);

    // One sample: the largest input magnitude across channels and the ducking amount.
    float process (float inputPeak, float amount) noexcept
    {
        const auto r = inputPeak > duckEnvelope ? duckAttackCoeff : duckReleaseCoeff;
        duckEnvelope = (duckEnvelope - inputPeak) * r + inputPeak;
        return std::max (1.0f - duckEnvelope * amount, 0.05f);
    }

    float duckEnvelope = 0.0f;
    float duckAttackCoeff = 0.0f, duckReleaseCoeff = 0.0f;
};
