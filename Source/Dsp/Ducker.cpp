/*
 * Restarts the follower from silence and derives its per-sample decay factors from the sample
 * rate.
 */
#include "Dsp/Ducker.h"

#include <cmath>

void Ducker::prepare (double sampleRate)
{
    duckEnvelope = 0.0f;
    // At 48 kHz this is exp (-1 / 240), about 0.996.
    duckAttackCoeff = static_cast<float> (std::exp (-1.0 / (sampleRate * 0.005)));
    duckReleaseCoeff = static_cast<float> (std::exp (-1.0 / (sampleRate * 0.2)));
}
