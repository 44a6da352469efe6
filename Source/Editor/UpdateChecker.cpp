#include "Editor/UpdateChecker.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <limits>

namespace
{
constexpr int connectionTimeoutMs = 2000;
constexpr int maxRedirects = 5;
constexpr int stopTimeoutMs = 2500;

// A version answer is a few dozen bytes. Longer bodies, and JSON nested deeper than any answer
// needs, are not looked at: the framework's JSON parser recurses once per level, and a body of
// tens of thousands of opening brackets would overflow the thread's stack and take the host down.
constexpr int maxBodyBytes = 64 * 1024;
constexpr int maxJsonDepth = 32;

bool nestsDeeperThan (const juce::String& json, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (auto c : json)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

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

    juce::MemoryBlock received;
    stream.readIntoMemoryBlock (received, maxBodyBytes + 1);
    if (threadShouldExit() || received.getSize() > (size_t)maxBodyBytes)
        return {};

    const auto body = received.toString();
    if (nestsDeeperThan (body, maxJsonDepth))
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
