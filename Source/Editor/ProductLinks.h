#pragma once

#include <juce_core/juce_core.h>

// What the editor's header tells about the product and where its links lead. The two addresses are
// build settings (KESTROVA_WEBSITE_URL and KESTROVA_VERSION_URL in CMake).
namespace ProductLinks
{
// The version the header shows after a "v" and the update check compares against: the project's
// version in CMakeLists.txt, which the plug-in also reports to hosts and the packages carry.
inline constexpr const char* displayedVersion = JucePlugin_VersionString;

// The maker's web site, opened by the version link and the "Update Available" link.
juce::URL website();

// The version endpoint: answers a JSON object whose "version" member is the latest release.
juce::URL versionEndpoint();
} // namespace ProductLinks
