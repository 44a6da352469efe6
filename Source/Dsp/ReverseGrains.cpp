#include "Dsp/ReverseGrains.h"

#include <algorithm>
#include <cmath>

void ReverseGrains::prepare (double sampleRate)
{
    // The slice and fade times are single-precision constants, which puts the fade at 220 samples at
    // 44.1 kHz rather than the 221 that 5 ms exactly would round to.
    grainLength = std::max (1, static_cast<int> (std::lround (sampleRate * static_cast<double> (0.3f))));
    grainFadeLength = std::min (
        grainLength / 2, std::max (1, static_cast<int> (std::lround (sampleRate * static_cast<double> (0.005f)))));

    for (auto& channel : reverseBuffers)
        for (auto& buffer : channel)
            buffer.assign ((size_t)grainLength, 0.0f);

    reverseWriteIndex.fill (0);
    reverseActiveBuffer.fill (0);
}
