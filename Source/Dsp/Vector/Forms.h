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
// defines run (), includes CompileForms.h and instantiates `template class Vector::Forms<Kernel>;`, so
// that every form is compiled in one place and the tests run the very code that ships.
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
    static Function widest() noexcept;
    static const Function chosenForm;
};
} // namespace Vector
