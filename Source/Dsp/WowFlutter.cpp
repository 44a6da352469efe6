/*
 * Derives each oscillator's phase step per sample, in radians, and restarts both at phase zero.
 */
#include "Dsp/WowFlutter.h"

void WowFlutter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    wowPhaseIncrement = twoPi * 0.65 / sampleRate;
    flutterPhaseIncrement = twoPi * 7.5 / sampleRate;
    wowPhase = 0.0;
    flutterPhase = 0.0;
    wowSmoother.reset (sampleRate, 0.02);
}
