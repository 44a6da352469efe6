// libFuzzer target: arbitrary bytes as the host state block, restored into a running processor.

#include "support/ParserExercises.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// The framework stays initialised until the process ends: its shutdown would run after the
// objects it deletes at shutdown were already destroyed with the other statics.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const unsigned char* data, size_t size)
{
    const auto failure = ParserExercises::stateBlock (data, size);
    if (failure.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", failure.toRawUTF8());
        std::abort();
    }
    return 0;
}
