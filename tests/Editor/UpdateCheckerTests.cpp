#include "Editor/EditorTestSupport.h"
#include "Editor/UpdateChecker.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{
// Runs one check against url and returns the version reported, or an empty text when nothing was.
juce::String checkOnce (const juce::URL& url, const juce::String& currentVersion = "1.0.81")
{
    // Shared with the callback, which keeps its own reference, so a late delivery writes to a
    // living text even after the checker is destroyed.
    auto reported = std::make_shared<juce::String>();
    {
        UpdateChecker checker (url);
        // The version and the callback are set before the thread starts, because it may use them
        // from then on.
        checker.currentVersion = currentVersion;
        checker.onUpdateAvailable = [reported] (const juce::String& version) { *reported = version; };
        checker.startThread();
        EXPECT_TRUE (checker.waitForThreadToExit (10000));
    }
    pumpMessages (30); // deliver what the thread posted
    return *reported;
}
} // namespace

TEST (UpdateChecker, ParsesVersionsAsThreeLeadingIntegers)
{
    // Missing parts become 0 and a fourth part is dropped. Each part counts up to its first
    // character that is not part of a number, so "v1" yields 0 while "81-beta" yields 81. A number
    // too large for an int stops at the maximum instead of wrapping round.
    struct Case
    {
        const char* text;
        UpdateChecker::VersionNumber expected;
    } const cases[] = {
        { "1.0.81", { 1, 0, 81 } },
        { "1.1", { 1, 1, 0 } },
        { "2", { 2, 0, 0 } },
        { "", { 0, 0, 0 } },
        { "1.0.81.5", { 1, 0, 81 } },
        { "1.0.81-beta", { 1, 0, 81 } },
        { "v1.0.90", { 0, 0, 90 } },
        { "1..3", { 1, 0, 3 } },
        { " 1. 2.-3", { 1, 2, -3 } },
        { "1.0.", { 1, 0, 0 } },
        { "99999999999.1", { 2147483647, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (UpdateChecker::parseVersion (c.text), c.expected);
    }
}

TEST (UpdateChecker, ReportsOnlyANewerVersionFromTheEndpoint)
{
    const auto brackets = juce::String::repeatedString ("[", 40);
    // All rows are compared with 1.0.81 as integers: 1.0.9 is older because 9 < 81, although as
    // text it would sort later. "v1.0.90" reads as 0.0.90 and is older, and "1.0.81-beta" reads as
    // equal, so neither is reported.
    struct Case
    {
        juce::String body;
        const char* reported; // empty: nothing reported
    } const cases[] = {
        { R"({"version":"1.0.82"})", "1.0.82" },
        { R"({"version":" 1.1 ", "notes":"ignored"})", "1.1" },
        { R"({"version":2})", "2" },
        { R"({"version":"1.0.81"})", "" },
        { R"({"version":"1.0.9"})", "" },
        { R"({"version":"v1.0.90"})", "" },
        { R"({"version":"1.0.81-beta"})", "" },
        { R"({"version":""})", "" },
        { R"({"latest":"9.9.9"})", "" },
        { R"(["1.0.82"])", "" },
        { "<html>not json</html>", "" },
        { "", "" },
        // Hostile or broken answers are dropped without parsing them: nesting deep enough to exhaust
        // the parser's stack, or a body far longer than any version answer.
        { juce::String::repeatedString ("[", 60000), "" },
        { R"({"version":"1.0.82","notes":")" + juce::String::repeatedString ("x", 70000) + "\"}", "" },
        // Brackets inside strings are text, not nesting.
        { R"({"version":"1.0.82","notes":")" + brackets + "\"}", "1.0.82" },
    };
    for (const auto& c : cases)
    {
        // Shortened because some bodies run to tens of thousands of characters.
        SCOPED_TRACE (c.body.substring (0, 60));
        LocalHttpServer server (c.body);
        EXPECT_EQ (checkOnce (server.versionUrl()), c.reported);
        // Shows that an empty result came from judging an answer, not from a request that never
        // arrived.
        EXPECT_EQ (server.getRequestCount(), 1);
    }
}

TEST (UpdateChecker, RefusedConnectionReportsNothing)
{
    EXPECT_EQ (checkOnce (refusedVersionUrl()), "");
}

TEST (UpdateChecker, EditorShowsTheLinkForANewerVersionAndChecksOncePerWindow)
{
    EditorFixture fixture;
    LocalHttpServer newer (R"({"version":"1.0.82"})");

    for (int window = 1; window <= 2; ++window)
    {
        SCOPED_TRACE (window);
        KestrovaAudioProcessorEditor editor (fixture.processor, fixture.processor.getEditorContext(),
                                             fixture.presetFolder.folder, newer.versionUrl(),
                                             fixture.zoomSettingsFile());
        // No message has been pumped since the window opened, so even an answer that is already in
        // cannot have been shown yet.
        EXPECT_FALSE (editor.getUpdateLink().isVisible());
        EXPECT_TRUE (pumpUntil ([&] { return editor.getUpdateLink().isVisible(); }));
        // The server outlives both windows, so its count is a running total: 1 after the first
        // window and 2 after the second.
        EXPECT_EQ (newer.getRequestCount(), window);
    }
}

TEST (UpdateChecker, EditorKeepsTheLinkHiddenWhenNothingNewerIsKnown)
{
    EditorFixture fixture;
    for (const auto& url : { fixture.server.versionUrl(), refusedVersionUrl() })
    {
        SCOPED_TRACE (url.toString (false));
        KestrovaAudioProcessorEditor editor (fixture.processor, fixture.processor.getEditorContext(),
                                             fixture.presetFolder.folder, url, fixture.zoomSettingsFile());
        // A hidden link proves nothing while the check is still running, so the thread must end
        // and its posted messages be delivered first.
        ASSERT_TRUE (pumpUntil ([&] { return !editor.getUpdateChecker().isThreadRunning(); }));
        pumpMessages (30);
        EXPECT_FALSE (editor.getUpdateLink().isVisible());
    }
}

TEST (UpdateChecker, ClosingTheWindowDuringASlowAnswerNeitherBlocksNorShowsIt)
{
    if (runningUnderWine())
        GTEST_SKIP() << "under Wine the framework's web request ends neither when cancelled from another thread "
                        "nor at its 2 s timeout, but only with the server's answer (a bare juce::WebInputStream "
                        "does the same), so the closing window waits out its 2.5 s stop limit";

    EditorFixture fixture;
    LocalHttpServer slow (R"({"version":"9.0"})", 20000);

    auto editor = std::make_unique<KestrovaAudioProcessorEditor> (
        fixture.processor, fixture.processor.getEditorContext(), fixture.presetFolder.folder, slow.versionUrl(),
        fixture.zoomSettingsFile());
    ASSERT_TRUE (pumpUntil ([&] { return slow.getRequestCount() == 1; }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);

    pumpMessages (50); // a late answer would crash here if it reached the closed window
}
