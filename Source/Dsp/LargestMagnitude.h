#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The largest magnitude among finite values, for the meters' block peaks. With the sign bit cleared,
// the bit patterns of finite floats order as their magnitudes do, and an integer maximum (unlike a
// float one, which must honour NaN and signed zeros one by one) is what the compiler runs through
// SIMD lanes.
inline float largestMagnitude (const float* values, int count) noexcept
{
    std::int32_t largest = 0;
    for (int j = 0; j < count; ++j)
    {
        std::int32_t bits;
        std::memcpy (&bits, values + j, sizeof (bits));
        largest = std::max (largest, bits & 0x7fffffff);
    }
    float magnitude;
    std::memcpy (&magnitude, &largest, sizeof (magnitude));
    return magnitude;
}
