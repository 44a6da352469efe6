#include "Editor/KestrovaAudioProcessorEditor.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/PresetBarState.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace
{
// The roaming application-data folder, as the Windows shell reports it.
juce::File shellRoamingAppData()
{
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
        return {};

    return juce::File (juce::String (path));
}

// Writing into the real user folder is allowed only where the profile is thrown away afterwards
// (scripts/test-windows runs these tests in a fresh Wine prefix and says so).
bool profileIsDisposable()
{
    return juce::SystemStats::getEnvironmentVariable ("KESTROVA_DISPOSABLE_PROFILE", {}) == "1";
}
} // namespace

// Templates follow a Windows user between machines: they live in the roaming folder.
TEST (WindowsUserPresets, FolderIsInTheRoamingApplicationData)
{
    const auto roaming = shellRoamingAppData();
    ASSERT_NE (roaming, juce::File());
    EXPECT_TRUE (roaming.getFullPathName().endsWithIgnoreCase ("\\AppData\\Roaming")) << roaming.getFullPathName();

    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), roaming);
    EXPECT_EQ (PresetBarState::getDefaultUserPresetFolder(),
               roaming.getChildFile ("Kestrova").getChildFile ("Presets"));
}

TEST (WindowsUserPresets, SavedTemplateLandsInTheFolderAndIsListedAgain)
{
    if (!profileIsDisposable())
        GTEST_SKIP() << "would write into this user's real preset folder";

    const auto folder = shellRoamingAppData().getChildFile ("Kestrova").getChildFile ("Presets");
    folder.getParentDirectory().deleteRecursively();

    KestrovaAudioProcessor processor;
    {
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms());
        const auto result = state.saveUserPreset ("Wine Template");
        EXPECT_TRUE (result.fileWritten);
        EXPECT_EQ (result.name, "Wine Template");
    }

    EXPECT_TRUE (folder.getChildFile ("Wine Template.xml").existsAsFile());

    PresetBarState nextWindow (processor.getLiveSettings(), processor.getHostPrograms());
    nextWindow.refreshUserPresets();
    EXPECT_NE (nextWindow.findUserPreset ("Wine Template"), nullptr);

    folder.getParentDirectory().deleteRecursively();
}

// The editor's zoom is the user's, beside the templates: the file appears with the first zoom
// kept, and the next window (of another instance, as after a restart of the host) opens at it.
TEST (WindowsUserPresets, ZoomIsKeptBesideTheTemplatesAndReadByTheNextWindow)
{
    if (!profileIsDisposable())
        GTEST_SKIP() << "would write into this user's real settings";

    const auto folder = shellRoamingAppData().getChildFile ("Kestrova");
    const auto settings = folder.getChildFile ("Editor.settings");
    folder.deleteRecursively();

    {
        KestrovaAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* window = dynamic_cast<KestrovaAudioProcessorEditor*> (editor.get());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getZoom(), 1.0f);
        EXPECT_FALSE (settings.exists()) << "made only when a zoom is kept";

        window->setZoom (1.5f);
    }
    EXPECT_TRUE (settings.existsAsFile());

    KestrovaAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<KestrovaAudioProcessorEditor*> (editor.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getZoom(), 1.5f);
    editor.reset();

    folder.deleteRecursively();
}
