#include "ManualAssets.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The editor is built and painted on this thread, which the initialiser makes the message thread.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return runManualAssetsTool (args, std::cout, std::cerr);
}
