/*
 * Allocates and clears the sample storage, at least four long because each interpolated read takes
 * four neighbouring points.
 */
#include "Dsp/LagrangeDelayLine.h"

#include <algorithm>

void LagrangeDelayLine::setMaximumDelayInSamples (int maximumDelayInSamples)
{
    totalSize = std::max (4, maximumDelayInSamples + 2);
    buffer.assign (static_cast<size_t> (totalSize), 0.0f);
    reset();
}

void LagrangeDelayLine::reset() noexcept
{
    writePos = 0;
    readPos = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
