#pragma once

#include <juce_core/juce_core.h>

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the test. Tests never read or write a real user's preset folder.
class TempFolder
{
public:
    TempFolder() :
        folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("kestrova-presets-" + juce::String::toHexString (juce::Random().nextInt64())))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
