/*
 * Keeps JUCE initialised for the whole run, passes on the UTF-8 arguments and returns
 * runRenderTool's exit code.
 */
#include "RenderTool.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return runRenderTool (args, std::cout, std::cerr);
}
