#pragma once

#include "Dsp/Vector/Forms.h"

#include <algorithm>

// The drive's saturation curve tanh (x) / tanh (k).
//
// The library's tanhf costs more than everything else in the loop together, so tanh comes from a
// 13/6 rational approximation evaluated in double precision, with the division by tanh (k) folded
// into its own and the polynomials evaluated in Estrin's order, which keeps the chain of dependent
// operations short. Against the single-precision tanh (x) / tanh (k), with tanh (k) >= tanh (1), the
// curve stays within the bound the tests hold it to. A run of samples goes through SIMD lanes where
// the compiler offers vector types; the lanes compute exactly what the scalar form does.
namespace DriveCurve
{
// The steepness k of the curve at a drive amount d (0..1): k = 1 + 4 d^2; in float for the loop, in
// double for the tail's estimate.
template <typename T> constexpr T steepness (T drive) noexcept
{
    return T (1) + T (4) * drive * drive;
}

// Beyond this the approximation has reached 1 (and would overshoot it).
inline constexpr float limit = 7.90531110763549805f;

inline float clampToLimit (float x) noexcept
{
    return std::min (std::max (x, -limit), limit);
}

// The approximation of tanh (v) / tanh (k) for v already clamped; T is double or a vector of doubles.
// Always inlined: the blend below is also compiled for processors with wider vectors, and a copy of its
// own must not be shared with code built for every processor.
template <typename T> KESTROVA_LANES_INLINE T ratio (T v, double tanhOfK) noexcept
{
    const T y = v * v;
    const T y2 = y * y;
    const T y4 = y2 * y2;

    // Odd numerator v (a1 + a3 y + ... + a13 y^6) and even denominator b0 + b2 y + b4 y^2 + b6 y^3.
    const T p01 = 4.89352455891786e-03 + 6.37261928875436e-04 * y;
    const T p23 = 1.48572235717979e-05 + 5.12229709037114e-08 * y;
    const T p45 = -8.60467152213735e-11 + 2.00018790482477e-13 * y;
    const T p = v * ((p01 + p23 * y2) + (p45 + -2.76076847742355e-16 * y2) * y4);

    const T q01 = 4.89352518554385e-03 + 2.26843463243900e-03 * y;
    const T q23 = 1.18534705686654e-04 + 1.19825839466702e-06 * y;
    return p / ((q01 + q23 * y2) * tanhOfK);
}

inline float shape (float x, float tanhOfK) noexcept
{
    return static_cast<float> (ratio (static_cast<double> (clampToLimit (x)), static_cast<double> (tanhOfK)));
}

// The drive over a run: out[j] = z[j] + m[j] * amount * (shape (k * z[j], tanhOfK) - z[j]), each value
// exactly as that expression gives it for one sample; a kernel (see Vector/Forms.h) whose lanes are
// consecutive samples.
template <typename V> struct Blend
{
    static void run (const float* z, const float* m, float* out, int count, float k, float tanhOfK,
                     float amount) noexcept;
};
} // namespace DriveCurve

extern template class Vector::Forms<DriveCurve::Blend>;
