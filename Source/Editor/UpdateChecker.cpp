#include "Editor/UpdateChecker.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <limits>

namespace
{
constexpr int connectionTimeoutMs = 2000;
constexpr int maxRedirects = 5;
constexpr int stopTimeoutMs = 2500;

// C's atoi, without its undefined behaviour for numbers beyond int: those are limited to int's range
// (the answer comes from the network and may hold anything).
int readLeadingInteger (const juce::String& piece)
{
    const auto value = std::strtol (piece.toRawUTF8(), nullptr, 10);
    return static_cast<int> (
        juce::jlimit<long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}
} // namespace

UpdateChecker::UpdateChecker (const juce::URL& versionEndpoint) :
    juce::Thread ("KestrovaUpdateCheck"), stream (versionEndpoint, false)
{
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);
}

UpdateChecker::~UpdateChecker()
{
    signalThreadShouldExit();
    stream.cancel();
    stopThread (stopTimeoutMs);
}

void UpdateChecker::run()
{
    const auto versionText = readVersionText();
    if (versionText.isEmpty())
        return;

    if (!isNewer (parseVersion (versionText), parseVersion (currentVersion)))
        return;

    auto callback = onUpdateAvailable;
    if (callback == nullptr || threadShouldExit())
        return;

    juce::MessageManager::callAsync ([callback, versionText] { callback (versionText); });
}

juce::String UpdateChecker::readVersionText()
{
    if (!stream.connect (nullptr) || threadShouldExit())
        return {};

    const auto body = stream.readEntireStreamAsString();
    if (threadShouldExit())
        return {};

    const auto document = juce::JSON::parse (body);
    juce::var version;
    if (auto* object = document.getDynamicObject())
        version = object->getProperty ("version");

    return version.toString().trim();
}

UpdateChecker::VersionNumber UpdateChecker::parseVersion (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ".", "");

    VersionNumber number{ 0, 0, 0 };
    for (int i = 0; i < juce::jmin (3, pieces.size()); ++i)
        number[(size_t)i] = readLeadingInteger (pieces[i]);
    return number;
}

bool UpdateChecker::isNewer (const VersionNumber& remote, const VersionNumber& local)
{
    for (size_t i = 0; i < remote.size(); ++i)
        if (remote[i] != local[i])
            return remote[i] > local[i];
    return false;
}
