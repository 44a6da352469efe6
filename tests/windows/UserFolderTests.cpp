#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <shlobj.h>

// User presets live under the framework's user application-data folder. On Windows that must be
// the roaming folder the shell reports, so that presets follow a user between machines.
TEST (WindowsUserFolder, ApplicationDataIsTheRoamingFolder)
{
    WCHAR shellPath[MAX_PATH] = {};
    ASSERT_TRUE (SHGetSpecialFolderPathW (nullptr, shellPath, CSIDL_APPDATA, FALSE));

    const auto shellFolder = juce::File (juce::String (shellPath));
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    EXPECT_EQ (appData, shellFolder);
    EXPECT_TRUE (appData.isDirectory());
    EXPECT_TRUE (appData.getFullPathName().endsWithIgnoreCase ("\\AppData\\Roaming")) << appData.getFullPathName();
}
