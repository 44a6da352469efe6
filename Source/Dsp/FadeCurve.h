#pragma once

// The weight of a crossfade at a point of its course: the smooth step 3t^2 - 2t^3 of the linear
// smoother's value t (0 at the start, 1 at the end). It leaves and reaches either end without a
// corner, so that even two unrelated sounds (the straight echo and the reversed grains) meet without
// the slight tick a straight line's corners make on a low tone; 0 and 1 map to exactly 0 and 1.
inline float fadeWeight (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}
