#if defined(__GNUC__)
// The compilers warn that four doubles would pass between functions differently with and without AVX;
// here they never pass between functions (everything that takes them is always inlined).
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "Dsp/DriveCurve.h"
#include "Dsp/Lanes.h"
#include "Dsp/WideVectors.h"

namespace
{
float blendOne (float z, float m, float k, float tanhOfK, float amount) noexcept
{
    const auto s = DriveCurve::shape (k * z, tanhOfK);
    return z + m * amount * (s - z);
}

#if defined(__GNUC__)
// Four samples at a time, with the scalar form's operations lane by lane: the clamp as std::max and
// std::min compare, the curve in double precision, the blend in single. Always inlined, so that each
// caller below compiles it for its own processors.
KESTROVA_LANES_INLINE void blendFours (const float* z, const float* m, float* out, int count, float k, float tanhOfK,
                                       float amount, int& done) noexcept
{
    using Four = Lanes<4>;
    using Doubles = LaneTypes<4>::Doubles;
    const auto upper = Four::broadcast (DriveCurve::limit);
    const auto lower = -upper;
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const auto zs = Four::load (z + j);
        const auto ms = Four::load (m + j);
        auto x = zs * k;
        x = x < lower ? lower : x;
        x = upper < x ? upper : x;
        const auto curve = DriveCurve::ratio (__builtin_convertvector(x, Doubles), static_cast<double> (tanhOfK));
        const auto s = __builtin_convertvector(curve, Four::Floats);
        Four::store (out + j, zs + ms * amount * (s - zs));
    }
    done = j;
}
#endif

#if defined(KESTROVA_WIDE_VECTORS)
__attribute__ ((target ("avx"))) void blendRunAvx (const float* z, const float* m, float* out, int count, float k,
                                                   float tanhOfK, float amount) noexcept
{
    int j = 0;
    blendFours (z, m, out, count, k, tanhOfK, amount, j);
    for (; j < count; ++j)
        out[j] = blendOne (z[j], m[j], k, tanhOfK, amount);
}

const bool useAvx = WideVectors::processorHasAvx();
#endif
} // namespace

void DriveCurve::blendRunPortable (const float* z, const float* m, float* out, int count, float k, float tanhOfK,
                                   float amount) noexcept
{
    int j = 0;
#if defined(__GNUC__)
    blendFours (z, m, out, count, k, tanhOfK, amount, j);
#endif
    for (; j < count; ++j)
        out[j] = blendOne (z[j], m[j], k, tanhOfK, amount);
}

void DriveCurve::blendRun (const float* z, const float* m, float* out, int count, float k, float tanhOfK,
                           float amount) noexcept
{
#if defined(KESTROVA_WIDE_VECTORS)
    if (useAvx)
    {
        blendRunAvx (z, m, out, count, k, tanhOfK, amount);
        return;
    }
#endif
    blendRunPortable (z, m, out, count, k, tanhOfK, amount);
}
