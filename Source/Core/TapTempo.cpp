#include "Core/TapTempo.h"

#include <algorithm>
#include <cmath>

std::optional<double> TapTempo::tap (double timeMs)
{
    if (!std::isfinite (timeMs))
        return std::nullopt;

    // A gap too long, or a clock that went backwards, starts a new run.
    if (count > 0)
    {
        const auto gap = timeMs - times[(size_t)count - 1];
        if (!(gap > 0.0 && gap <= maxGapMs))
            count = 0;
    }

    if (count == maxTaps)
    {
        std::rotate (times.begin(), times.begin() + 1, times.end());
        --count;
    }
    times[(size_t)count++] = timeMs;

    if (count < 2)
        return std::nullopt;

    const auto averageIntervalMs = (times[(size_t)count - 1] - times[0]) / (double)(count - 1);
    return std::clamp (60000.0 / averageIntervalMs, minBpm, maxBpm);
}
