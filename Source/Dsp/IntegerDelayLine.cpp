/*
 * Sizes and clears the ring ahead of the per-sample calls, and fixes the whole-sample delay that
 * later reads use.
 */
#include "Dsp/IntegerDelayLine.h"

#include <algorithm>
#include <cmath>

void IntegerDelayLine::setMaximumDelayInSamples (int maximumDelayInSamples)
{
    totalSize = std::max (4, maximumDelayInSamples + 2);
    buffer.assign (static_cast<size_t> (totalSize), 0.0f);
    reset();
}

void IntegerDelayLine::reset() noexcept
{
    writePos = 0;
    readPos = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void IntegerDelayLine::setDelay (float delayInSamples) noexcept
{
    const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
    // The limit keeps readPos + delayInt below twice totalSize, so popSample can wrap with one
    // subtraction.
    const auto limited = std::clamp (delayInSamples, 0.0f, upperLimit);
    delayInt = static_cast<int> (std::floor (limited));
}
