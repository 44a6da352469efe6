#pragma once

#include "Dsp/EngineSettings.h"

#include <array>
#include <cstddef>

// Block-rate peak envelopes behind the tap and echo meters: 5 ms attack, 250 ms release, computed
// once per block from the block's peak.
class LevelMeters
{
public:
    // Zeroes the tap envelopes; the echo envelope carries on across a new sample rate.
    void prepare (double sampleRate);

    void update (const std::array<float, numTapVoices>& tapPeaks, float wetPeak, int numSamples) noexcept;

    float getTapMeter (int index) const noexcept { return clampToUnit (tapEnvelopes[(size_t)index]); }
    float getWetMeter() const noexcept { return clampToUnit (wetEnvelope); }

    std::array<float, numTapVoices> tapEnvelopes{};
    float wetEnvelope = 0.0f;

private:
    static float clampToUnit (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    float attackBase = 0.0f, releaseBase = 0.0f;
    int coefficientsBlockLength = -1; // the block length the powers below are for; none yet
    float attackPower = 1.0f, releasePower = 1.0f;
};
