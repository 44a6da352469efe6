/*
 * Turns a block's delay time, mode and glide time into the smoother states that read takes its
 * positions from. Whichever mode is selected, setTarget also settles the state the other modes
 * use, so a switch does not start from a stale delay. Ramps are counted in samples at the rate
 * given to prepare.
 */
#include "Dsp/MainDelayReader.h"

#include <algorithm>
#include <cmath>

void MainDelayReader::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    delaySmoother.reset (sampleRate, 0.03);
    fadeSmoother.reset (sampleRate, 0.03);
    fadeFromDelay = fadeToDelay = delaySmoother.getCurrentValue();
    fadeSmoother.setCurrentAndTargetValue (1.0f);
}

void MainDelayReader::setTarget (float targetDelay, int mode, float glideTimeMs) noexcept
{
    timeMode = std::clamp (mode, 0, 2);
    glideMs = std::clamp (glideTimeMs, 1.0f, 2000.0f);
    // Whole samples, rounded down: 1 ms at 44100 Hz gives 44.
    const auto rampLength = static_cast<int> (std::floor (glideMs * 0.001 * sampleRate));

    const auto settle = [this] (float delay)
    {
        fadeFromDelay = fadeToDelay = delay;
        fadeSmoother.setCurrentAndTargetValue (1.0f);
    };

    switch (timeMode)
    {
        case repitch:
            // A new change while a glide is under way starts from the previous target.
            if (std::abs (targetDelay - delaySmoother.getTargetValue()) > 0.5f)
                delaySmoother.reset (rampLength);
            delaySmoother.setTargetValue (targetDelay);
            settle (targetDelay);
            break;

        case fade:
            // A change during a crossfade starts from the position the crossfade has reached.
            if (std::abs (targetDelay - fadeToDelay) > 0.5f)
            {
                // Needs the old fadeToDelay: a quarter of the way from 100 to 200, the new start
                // is 125.
                fadeFromDelay = fadeFromDelay + (fadeToDelay - fadeFromDelay) * fadeSmoother.getCurrentValue();
                fadeToDelay = targetDelay;
                fadeSmoother.reset (rampLength);
                // Without this return to 0 the target would already be 1, and no ramp would start.
                fadeSmoother.setCurrentAndTargetValue (0.0f);
                fadeSmoother.setTargetValue (1.0f);
            }
            delaySmoother.setCurrentAndTargetValue (targetDelay);
            break;

        case jump:
        default:
            delaySmoother.setCurrentAndTargetValue (targetDelay);
            settle (targetDelay);
            break;
    }
}
