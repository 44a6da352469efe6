#include "Dsp/LagrangeDelayLine.h"

#include <algorithm>

void LagrangeDelayLine::setMaximumDelayInSamples (int maximumDelayInSamples)
{
    const auto totalSize = std::max (4, maximumDelayInSamples + 2);
    buffer.assign (static_cast<size_t> (totalSize), 0.0f);
    ring.samples = buffer.data();
    ring.totalSize = totalSize;
    reset();
}

void LagrangeDelayLine::copyStateFrom (const LagrangeDelayLine& other) noexcept
{
    std::copy_n (other.buffer.begin(), std::min (buffer.size(), other.buffer.size()), buffer.begin());
    ring.writePos = other.ring.writePos;
    ring.readPos = other.ring.readPos;
    delay = other.delay;
    current = other.current;
}

void LagrangeDelayLine::reset() noexcept
{
    ring.writePos = 0;
    ring.readPos = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
