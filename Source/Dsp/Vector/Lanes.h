#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// The lane types a kernel is written over: OneSample (plain floats), Lanes<4> and Lanes<8> (vectors of
// four or eight floats through the vector extension of GCC and Clang, the compilers of every platform
// we build for, MinGW included). All three offer the same static functions and their values the same
// operators, so one kernel body compiles for each. Element-wise vector arithmetic rounds exactly as the
// same scalar operations do, so every form of a kernel computes bit for bit what its one-sample form
// computes.
//
// Everything that takes or returns a vector is always inlined: a form compiled for wider processors
// (see Forms.h) then compiles these for its own processors, and no vector wider than the baseline's
// passes between functions; so the compilers' warning that such vectors would pass differently with
// and without the wider instruction sets is turned off here, once, for every file that includes this.
#if !defined(__GNUC__)
#error "The signal floor's kernels are written with the vector extension of GCC and Clang"
#endif

#pragma GCC diagnostic ignored "-Wpsabi"

#define KESTROVA_LANES_INLINE __attribute__ ((always_inline)) inline
// The same for a lambda, written after its parameters: [&] (auto lanes, int j) KESTROVA_LANES_LAMBDA { ... }
#define KESTROVA_LANES_LAMBDA __attribute__ ((always_inline))

namespace Vector
{
// The vector types (their sizes cannot depend on a template's argument).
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
    typedef double Doubles __attribute__ ((vector_size (64)));
};

// Each value's bit pattern with the sign bit cleared (see LargestMagnitude.h); for a float or a vector.
template <typename Ints, typename Floats> KESTROVA_LANES_INLINE Ints magnitudeBitsOf (Floats v) noexcept
{
    static_assert (sizeof (Ints) == sizeof (Floats), "one integer per float");
    Ints bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits & 0x7fffffff;
}

// Two doubles side by side, for two oscillators of one sample.
typedef double DoublePair __attribute__ ((vector_size (16)));

// One float at a time: the form every other form is held to.
struct OneSample
{
    static constexpr int width = 1;
    using Floats = float;
    using Ints = std::int32_t;
    using Doubles = double;

    static KESTROVA_LANES_INLINE Floats load (const float* source) noexcept { return *source; }
    static KESTROVA_LANES_INLINE void store (float* destination, Floats v) noexcept { *destination = v; }
    static KESTROVA_LANES_INLINE Floats broadcast (float value) noexcept { return value; }
    static KESTROVA_LANES_INLINE Floats reversed (Floats v) noexcept { return v; }
    static KESTROVA_LANES_INLINE Doubles toDoubles (Floats v) noexcept { return static_cast<double> (v); }
    static KESTROVA_LANES_INLINE Floats toFloats (Doubles v) noexcept { return static_cast<float> (v); }

    static KESTROVA_LANES_INLINE Ints magnitudeBits (Floats v) noexcept { return magnitudeBitsOf<Ints> (v); }
    static KESTROVA_LANES_INLINE Ints largestLane (Ints v) noexcept { return v; }

    // Rows become columns: a square of one.
    static KESTROVA_LANES_INLINE void transpose (Floats*) noexcept {}
};

template <int numLanes> struct Lanes
{
    static_assert (numLanes == 4 || numLanes == 8, "vectors of four or eight floats");
    static constexpr int width = numLanes;
    using Floats = typename LaneTypes<numLanes>::Floats;
    using Ints = typename LaneTypes<numLanes>::Ints;
    using Doubles = typename LaneTypes<numLanes>::Doubles;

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

    static KESTROVA_LANES_INLINE Doubles toDoubles (Floats v) noexcept { return __builtin_convertvector(v, Doubles); }
    static KESTROVA_LANES_INLINE Floats toFloats (Doubles v) noexcept { return __builtin_convertvector(v, Floats); }

    // Lanes picked from a (0 .. numLanes - 1) and b (numLanes .. 2 numLanes - 1).
    template <int... i> static KESTROVA_LANES_INLINE Floats pick (Floats a, Floats b) noexcept
    {
        static_assert (sizeof...(i) == numLanes, "one index per lane");
#if defined(__clang__)
        return __builtin_shufflevector (a, b, i...);
#else
        return __builtin_shuffle (a, b, Ints{ i... });
#endif
    }

    static KESTROVA_LANES_INLINE Floats reversed (Floats v) noexcept
    {
        if constexpr (numLanes == 8)
            return pick<7, 6, 5, 4, 3, 2, 1, 0> (v, v);
        else
            return pick<3, 2, 1, 0> (v, v);
    }

    static KESTROVA_LANES_INLINE Ints magnitudeBits (Floats v) noexcept
    {
        return magnitudeBitsOf<Ints> (v);
    }

    static KESTROVA_LANES_INLINE std::int32_t largestLane (Ints v) noexcept
    {
        auto largest = v[0];
        for (int i = 1; i < numLanes; ++i)
            largest = v[i] > largest ? v[i] : largest;
        return largest;
    }

    // Rows become columns: numLanes values of numLanes sources turn into numLanes sources at numLanes
    // positions, and back.
    static KESTROVA_LANES_INLINE void transpose (Floats* r) noexcept
    {
        if constexpr (numLanes == 4)
        {
            const auto ab0 = pick<0, 4, 1, 5> (r[0], r[1]), cd0 = pick<0, 4, 1, 5> (r[2], r[3]);
            const auto ab2 = pick<2, 6, 3, 7> (r[0], r[1]), cd2 = pick<2, 6, 3, 7> (r[2], r[3]);
            r[0] = pick<0, 1, 4, 5> (ab0, cd0);
            r[1] = pick<2, 3, 6, 7> (ab0, cd0);
            r[2] = pick<0, 1, 4, 5> (ab2, cd2);
            r[3] = pick<2, 3, 6, 7> (ab2, cd2);
        }
        else
        {
            // Pairs interleaved, then pairs of pairs, then the halves swapped between rows four apart.
            Floats t[8], u[8];
            for (int q = 0; q < 8; q += 2)
            {
                t[q] = pick<0, 8, 1, 9, 4, 12, 5, 13> (r[q], r[q + 1]);
                t[q + 1] = pick<2, 10, 3, 11, 6, 14, 7, 15> (r[q], r[q + 1]);
            }
            for (int q = 0; q < 8; q += 4)
                for (int s = 0; s < 2; ++s)
                {
                    u[q + s] = pick<0, 1, 8, 9, 4, 5, 12, 13> (t[q + s], t[q + s + 2]);
                    u[q + s + 2] = pick<2, 3, 10, 11, 6, 7, 14, 15> (t[q + s], t[q + s + 2]);
                }
            // u[0..3] hold columns 0, 2, 1, 3 of rows 0..3 in their low halves (4, 6, 5, 7 in the high);
            // u[4..7] the same of rows 4..7.
            constexpr int column[] = { 0, 2, 1, 3 };
            for (int q = 0; q < 4; ++q)
            {
                r[column[q]] = pick<0, 1, 2, 3, 8, 9, 10, 11> (u[q], u[q + 4]);
                r[column[q] + 4] = pick<4, 5, 6, 7, 12, 13, 14, 15> (u[q], u[q + 4]);
            }
        }
    }
};

// The form a kernel's remainder runs through: eight lanes leave their rest to four, four to one.
template <typename V> using Narrower = std::conditional_t<(V::width > 4), Lanes<4>, OneSample>;

// Asks for the memory at an address to come into the caches; a hint that changes no value.
KESTROVA_LANES_INLINE void prefetch (const void* address) noexcept
{
    __builtin_prefetch (address);
}
} // namespace Vector
