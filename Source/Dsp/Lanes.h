#pragma once

#include <cstdint>
#include <cstring>

// Vectors of four or eight floats (and four doubles), through the vector extension of GCC and Clang, the
// compilers of every platform we build for; code using them keeps a scalar path for others. Element-wise
// vector arithmetic rounds exactly as the same scalar operations do, so a loop written with them computes
// bit for bit what its scalar form computes.
//
// Everything that takes or returns a vector is always inlined: a function compiled for wider processors
// (with a target attribute) then compiles these for its own processors, and no vector wider than the
// baseline's passes between functions.
#if defined(__GNUC__)
#define KESTROVA_LANES_INLINE __attribute__ ((always_inline)) inline

template <int numLanes> struct LaneTypes;

template <> struct LaneTypes<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef std::int32_t Ints __attribute__ ((vector_size (16)));
    typedef double Doubles __attribute__ ((vector_size (32)));
};

template <> struct LaneTypes<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef std::int32_t Ints __attribute__ ((vector_size (32)));
};

template <int numLanes> struct Lanes
{
    using Floats = typename LaneTypes<numLanes>::Floats;
    using Ints = typename LaneTypes<numLanes>::Ints;

    static KESTROVA_LANES_INLINE Floats load (const float* source) noexcept
    {
        Floats v;
        std::memcpy (&v, source, sizeof (v));
        return v;
    }

    static KESTROVA_LANES_INLINE void store (float* destination, Floats v) noexcept
    {
        std::memcpy (destination, &v, sizeof (v));
    }

    static KESTROVA_LANES_INLINE Floats broadcast (float value) noexcept
    {
        if constexpr (numLanes == 8)
            return Floats{ value, value, value, value, value, value, value, value };
        else
            return Floats{ value, value, value, value };
    }

    static KESTROVA_LANES_INLINE Floats reversed (Floats v) noexcept
    {
#if defined(__clang__)
        if constexpr (numLanes == 8)
            return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
        else
            return __builtin_shufflevector (v, v, 3, 2, 1, 0);
#else
        if constexpr (numLanes == 8)
            return __builtin_shuffle (v, Ints{ 7, 6, 5, 4, 3, 2, 1, 0 });
        else
            return __builtin_shuffle (v, Ints{ 3, 2, 1, 0 });
#endif
    }

    // Each value's bit pattern with the sign bit cleared (see LargestMagnitude.h).
    static KESTROVA_LANES_INLINE Ints magnitudeBits (Floats v) noexcept
    {
        Ints bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits & 0x7fffffff;
    }
};

// The larger of each pair of lanes i and i + 4.
KESTROVA_LANES_INLINE Lanes<4>::Ints largerOfHalves (Lanes<8>::Ints v) noexcept
{
    Lanes<4>::Ints low, high;
    std::memcpy (&low, &v, sizeof (low));
    std::memcpy (&high, reinterpret_cast<const char*> (&v) + sizeof (low), sizeof (high));
    return high > low ? high : low;
}

namespace LaneShuffles
{
template <int i0, int i1, int i2, int i3>
KESTROVA_LANES_INLINE Lanes<4>::Floats pick (Lanes<4>::Floats a, Lanes<4>::Floats b) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (a, b, i0, i1, i2, i3);
#else
    return __builtin_shuffle (a, b, Lanes<4>::Ints{ i0, i1, i2, i3 });
#endif
}
} // namespace LaneShuffles

// Rows become columns: four values of four sources turn into four sources at four positions, and back.
KESTROVA_LANES_INLINE void transpose (Lanes<4>::Floats& a, Lanes<4>::Floats& b, Lanes<4>::Floats& c,
                                      Lanes<4>::Floats& d) noexcept
{
    using LaneShuffles::pick;
    const auto ab0 = pick<0, 4, 1, 5> (a, b), cd0 = pick<0, 4, 1, 5> (c, d);
    const auto ab2 = pick<2, 6, 3, 7> (a, b), cd2 = pick<2, 6, 3, 7> (c, d);
    a = pick<0, 1, 4, 5> (ab0, cd0);
    b = pick<2, 3, 6, 7> (ab0, cd0);
    c = pick<0, 1, 4, 5> (ab2, cd2);
    d = pick<2, 3, 6, 7> (ab2, cd2);
}
#else
#define KESTROVA_LANES_INLINE inline
#endif
