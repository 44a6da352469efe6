#pragma once

// Included by the sources that compile a kernel's forms (see Forms.h), and by nothing else.

#include "Dsp/Vector/Forms.h"

// The eight-lane form is compiled for x86-64 processors with AVX2 and chosen where the processor has
// it; not on Windows, where the compiler cannot promise the stack alignment that spilled AVX registers
// need, so there the four-lane form is the widest.
#if defined(__x86_64__) && !defined(_WIN32)
#define KESTROVA_EIGHT_LANES 1
#endif

namespace Vector
{
template <typename Function> struct Compiled;

template <typename... Args> struct Compiled<void (*) (Args...) noexcept>
{
    template <template <typename> class Kernel> static void one (Args... args) noexcept
    {
        Kernel<OneSample>::run (args...);
    }

    template <template <typename> class Kernel> static void four (Args... args) noexcept
    {
        Kernel<Lanes<4>>::run (args...);
    }

#if defined(KESTROVA_EIGHT_LANES)
    template <template <typename> class Kernel>
    __attribute__ ((target ("avx2"))) static void eight (Args... args) noexcept
    {
        Kernel<Lanes<8>>::run (args...);
    }
#endif
};

#if defined(KESTROVA_EIGHT_LANES)
inline bool processorRunsEightLanes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}
#else
inline bool processorRunsEightLanes() noexcept
{
    return false;
}
#endif

template <template <typename> class Kernel> std::array<typename Forms<Kernel>::Form, 3> Forms<Kernel>::all() noexcept
{
    using C = Compiled<Function>;
#if defined(KESTROVA_EIGHT_LANES)
    const Function eight = &C::template eight<Kernel>;
#else
    const Function eight = nullptr;
#endif
    return { { { "one sample", 1, &C::template one<Kernel>, true },
               { "four lanes", 4, &C::template four<Kernel>, true },
               { "eight lanes", 8, eight, eight != nullptr && processorRunsEightLanes() } } };
}

template <template <typename> class Kernel> typename Forms<Kernel>::Function Forms<Kernel>::widest() noexcept
{
    const auto forms = all();
    return forms[2].runsHere ? forms[2].run : forms[1].run;
}

template <template <typename> class Kernel>
const typename Forms<Kernel>::Function Forms<Kernel>::chosenForm = Forms<Kernel>::widest();

// A kernel's steps over count values: step<V> (j) for j = 0, V::width, ... while whole vectors fit,
// the rest through the narrower forms, down to one value at a time.
template <typename V, typename Step> KESTROVA_LANES_INLINE void forEachStep (int count, Step&& step) noexcept
{
    int j = 0;
    for (; j + V::width <= count; j += V::width)
        step (V{}, j);
    if constexpr (V::width > 4)
        for (; j + 4 <= count; j += 4)
            step (Lanes<4>{}, j);
    if constexpr (V::width > 1)
        for (; j < count; ++j)
            step (OneSample{}, j);
}
} // namespace Vector
