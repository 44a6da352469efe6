#include "Dsp/IntegerDelayLine.h"

#include <algorithm>
#include <cmath>

void IntegerDelayLine::setDelay (float delayInSamples) noexcept
{
    const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
    const auto limited = std::clamp (delayInSamples, 0.0f, upperLimit);
    storage.cursor.delayInt = static_cast<int> (std::floor (limited));
}
