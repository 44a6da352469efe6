#pragma once

// Whether the processor we run on offers vectors wider than the x86-64 baseline every build targets,
// for the few loops that have a wider form (compiled with the target attribute for those processors).
// Each such loop asks once, in a static's initialiser when the library loads, never on the audio
// thread.
//
// Not on Windows: there the compiler cannot promise the stack alignment that spilled AVX registers need.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define KESTROVA_WIDE_VECTORS 1

namespace WideVectors
{
inline bool processorHasAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}

inline bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}
} // namespace WideVectors
#endif
