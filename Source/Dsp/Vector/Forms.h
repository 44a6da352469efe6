#pragma once

#include "Dsp/Vector/Lanes.h"

#include <array>

// The forms of a kernel. A kernel is a class template over a lane type (see Lanes.h) whose static
// run () does one computation: Kernel<OneSample>::run, Kernel<Lanes<4>>::run and Kernel<Lanes<8>>::run
// are its one-sample, four-lane and eight-lane forms, each computing bit for bit what the one-sample
// form computes. Forms<Kernel> compiles them, picks the widest the processor runs once, when the
// library loads, and lists every form for the tests.
//
// A kernel's header declares the kernel and `extern template class Vector::Forms<Kernel>;`; its source
// defines run () and instantiates `template class Vector::Forms<Kernel>;`, so that every form is
// compiled in one place and the tests run the very code that ships.
// The eight-lane form is compiled for x86-64 processors with AVX2 and chosen where the processor has
// it; not on Windows, where the compiler cannot promise the stack alignment that spilled AVX registers
// need, so there the four-lane form is the widest.
#if defined(__x86_64__) && !defined(_WIN32)
#define KESTROVA_EIGHT_LANES 1
#endif

namespace Vector
{
template <template <typename> class Kernel> class Forms
{
public:
    using Function = decltype (&Kernel<OneSample>::run);

    struct Form
    {
        const char* name;
        int width;
        Function run;  // null where this build does not compile the form
        bool runsHere; // compiled, and this processor has what it needs
    };

    // The form the engine runs: the widest this processor has, chosen once.
    static Function chosen() noexcept { return chosenForm; }

    // Every form, narrowest first; the one-sample form always runs.
    static std::array<Form, 3> all() noexcept;

private:
    static const Function chosenForm;
};

template <typename Function> struct Compiled;

template <typename... Args> struct Compiled<void (*) (Args...) noexcept>
{
#if defined(KESTROVA_EIGHT_LANES)
    template <template <typename> class Kernel>
    __attribute__ ((target ("avx2"))) static void eight (Args... args) noexcept
    {
        Kernel<Lanes<8>>::run (args...);
    }
#endif
};

inline bool processorRunsEightLanes() noexcept
{
#if defined(KESTROVA_EIGHT_LANES)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

template <template <typename> class Kernel> std::array<typename Forms<Kernel>::Form, 3> Forms<Kernel>::all() noexcept
{
#if defined(KESTROVA_EIGHT_LANES)
    const Function eight = &Compiled<Function>::template eight<Kernel>;
#else
    const Function eight = nullptr;
#endif
    return { { { "one sample", 1, &Kernel<OneSample>::run, true },
               { "four lanes", 4, &Kernel<Lanes<4>>::run, true },
               { "eight lanes", 8, eight, eight != nullptr && processorRunsEightLanes() } } };
}

template <template <typename> class Kernel>
const typename Forms<Kernel>::Function Forms<Kernel>::chosenForm = []
{
    const auto forms = all();
    return forms[2].runsHere ? forms[2].run : forms[1].run;
}();

// A kernel's steps over count values from j on: step (V{}, j) for j, j + V::width, ... while whole
// vectors fit, the rest through the narrower forms, down to one value at a time.
template <typename V, typename Step> KESTROVA_LANES_INLINE void forEachStep (int count, Step&& step, int j = 0) noexcept
{
    for (; j + V::width <= count; j += V::width)
        step (V{}, j);
    if constexpr (V::width > 1)
        forEachStep<Narrower<V>> (count, step, j);
}
} // namespace Vector
