#include "Dsp/IntegerDelayLine.h"

#include <algorithm>
#include <cmath>

void IntegerDelayLine::setMaximumDelayInSamples (int maximumDelayInSamples)
{
    const auto totalSize = std::max (4, maximumDelayInSamples + 2);
    buffer.assign (static_cast<size_t> (totalSize), 0.0f);
    ring.samples = buffer.data();
    ring.totalSize = totalSize;
    reset();
}

void IntegerDelayLine::reset() noexcept
{
    ring.writePos = 0;
    ring.readPos = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void IntegerDelayLine::copyStateFrom (const IntegerDelayLine& other) noexcept
{
    std::copy_n (other.buffer.begin(), std::min (buffer.size(), other.buffer.size()), buffer.begin());
    ring.writePos = other.ring.writePos;
    ring.readPos = other.ring.readPos;
    ring.delayInt = other.ring.delayInt;
}

void IntegerDelayLine::setDelay (float delayInSamples) noexcept
{
    const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
    const auto limited = std::clamp (delayInSamples, 0.0f, upperLimit);
    ring.delayInt = static_cast<int> (std::floor (limited));
}
