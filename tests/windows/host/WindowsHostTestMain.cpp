#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

// Usage: kestrova_windows_host_tests [gtest options] PATH_TO_DLL
// PATH_TO_DLL is the .vst3 file inside the bundle's Contents/x86_64-win folder: the framework's
// Windows VST3 hosting loads the DLL itself, not the bundle folder.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " [gtest options] PATH_TO_DLL\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    HostedPlugin::setPluginFile (juce::File (juce::String (argv[1])));

    if (!HostedPlugin::pluginFile().existsAsFile())
    {
        std::cerr << "no plug-in file at " << argv[1] << "\n";
        return 2;
    }

    return RUN_ALL_TESTS();
}
