#include "Core/UserDataFolder.h"

juce::File UserDataFolder::get()
{
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};

    const auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (applicationData == juce::File())
        return {};

    return applicationData.getChildFile ("Kestrova");
}
