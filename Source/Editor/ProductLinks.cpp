#include "Editor/ProductLinks.h"

// Given by the build (cmake/WebAddresses.cmake) for this file only, so changing an address
// recompiles nothing else.
#ifndef KESTROVA_WEBSITE_URL
#error "KESTROVA_WEBSITE_URL must be set by the build"
#endif
#ifndef KESTROVA_VERSION_URL
#error "KESTROVA_VERSION_URL must be set by the build"
#endif

namespace ProductLinks
{
juce::URL website()
{
    return juce::URL (KESTROVA_WEBSITE_URL);
}

juce::URL versionEndpoint()
{
    return juce::URL (KESTROVA_VERSION_URL);
}
} // namespace ProductLinks
