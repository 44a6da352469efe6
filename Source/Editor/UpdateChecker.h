#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

// Asks the version endpoint, once and in the background, for the latest released version and
// reports it on the message thread when it is newer than currentVersion. Every failure (no
// network, refused connection, time-out, a body that is not a JSON object with a "version") is
// silent: nothing is reported and nothing is retried.
//
// The owner sets currentVersion and onUpdateAvailable, then calls startThread. Destroying the
// checker cancels a request still in flight and waits at most 2500 ms for the thread; a late
// answer is dropped, and one already posted must be guarded by the receiver (the editor's
// callback holds a SafePointer).
class UpdateChecker : public juce::Thread
{
public:
    explicit UpdateChecker (const juce::URL& versionEndpoint);
    ~UpdateChecker() override;

    void run() override;

    // (major, minor, patch): the first three "."-separated pieces of the text, each read as C's
    // atoi reads it (leading spaces, a sign, digits up to the first other character; no digits
    // give 0; numbers beyond int are limited to its range). Missing pieces are 0, further pieces
    // ignored. "1.0.81-beta" gives (1, 0, 81),
    // "v1.0.90" gives (0, 0, 90).
    using VersionNumber = std::array<int, 3>;
    static VersionNumber parseVersion (const juce::String& text);

    // Whether remote is a later version than local, position by position.
    static bool isNewer (const VersionNumber& remote, const VersionNumber& local);

    // The version built into the plug-in; set before startThread and not changed afterwards.
    juce::String currentVersion;

    // Called on the message thread with the newer version's text; set before startThread.
    std::function<void (const juce::String&)> onUpdateAvailable;

private:
    juce::String readVersionText();

    // Made with the checker so that the destructor can cancel a connection or a read that is still
    // waiting for a slow server; a cancelled stream returns at once and reads nothing.
    juce::WebInputStream stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
