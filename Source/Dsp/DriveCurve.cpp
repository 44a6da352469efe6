#include "Dsp/DriveCurve.h"

// Lane by lane the scalar form's operations: the clamp as std::max and std::min compare, the curve in
// double precision, the blend in single.
template <typename V>
KESTROVA_LANES_INLINE void DriveCurve::Blend<V>::run (const float* z, const float* m, float* out, int count, float k,
                                                      float tanhOfK, float amount) noexcept
{
    Vector::forEachStep<V> (count,
                            [&] (auto lanes, int j) KESTROVA_LANES_LAMBDA
                            {
                                using L = decltype (lanes);
                                const auto upper = L::broadcast (limit);
                                const auto lower = -upper;
                                const auto zs = L::load (z + j);
                                const auto ms = L::load (m + j);
                                auto x = zs * k;
                                x = x < lower ? lower : x;
                                x = upper < x ? upper : x;
                                const auto s = L::toFloats (ratio (L::toDoubles (x), static_cast<double> (tanhOfK)));
                                L::store (out + j, zs + ms * amount * (s - zs));
                            });
}

template class Vector::Forms<DriveCurve::Blend>;
