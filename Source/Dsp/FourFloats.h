#pragma once

#include <cstdint>
#include <cstring>

// Four floats to a SIMD register, through the vector extension of GCC and Clang (the compilers of
// every platform we build for; code using it keeps a scalar path for others). Element-wise vector
// arithmetic rounds exactly as the same scalar operations do, so a loop written with it computes
// bit for bit what its scalar form computes.
#if defined(__GNUC__)
namespace four
{
typedef float Floats __attribute__ ((vector_size (16)));
typedef std::int32_t Ints __attribute__ ((vector_size (16))); // shuffle orders

template <int i0, int i1, int i2, int i3> inline Floats shuffle (Floats a, Floats b) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (a, b, i0, i1, i2, i3);
#else
    return __builtin_shuffle (a, b, Ints{ i0, i1, i2, i3 });
#endif
}

// Rows become columns: four values of four sources turn into four sources at four positions, and back.
inline void transpose (Floats& a, Floats& b, Floats& c, Floats& d) noexcept
{
    const auto ab0 = shuffle<0, 4, 1, 5> (a, b), cd0 = shuffle<0, 4, 1, 5> (c, d);
    const auto ab2 = shuffle<2, 6, 3, 7> (a, b), cd2 = shuffle<2, 6, 3, 7> (c, d);
    a = shuffle<0, 1, 4, 5> (ab0, cd0);
    b = shuffle<2, 3, 6, 7> (ab0, cd0);
    c = shuffle<0, 1, 4, 5> (ab2, cd2);
    d = shuffle<2, 3, 6, 7> (ab2, cd2);
}

inline Floats broadcast (float value) noexcept
{
    return Floats{ value, value, value, value };
}

inline Floats load (const float* source) noexcept
{
    Floats v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void store (float* destination, Floats v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}
} // namespace four
#endif
