#pragma once

#include "Dsp/Vector/Lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The largest magnitude among finite values, for the meters' block peaks. With the sign bit cleared,
// the bit patterns of finite floats order as their magnitudes do, and an integer maximum (unlike a
// float one, which must honour NaN and signed zeros one by one) is what the compiler runs through
// SIMD lanes.
inline std::int32_t magnitudeBits (float value) noexcept
{
    return Vector::OneSample::magnitudeBits (value);
}

inline float fromMagnitudeBits (std::int32_t bits) noexcept
{
    float magnitude;
    std::memcpy (&magnitude, &bits, sizeof (magnitude));
    return magnitude;
}

inline float largestMagnitude (const float* values, int count) noexcept
{
    std::int32_t largest = 0;
    for (int j = 0; j < count; ++j)
        largest = std::max (largest, magnitudeBits (values[j]));
    return fromMagnitudeBits (largest);
}
