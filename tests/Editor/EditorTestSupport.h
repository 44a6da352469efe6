#pragma once

#include "Editor/KestrovaAudioProcessorEditor.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/PresetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace EditorTestSupport
{
// Runs the message loop (posted messages, async updates, timers) for about the given time.
void pumpMessages (int milliseconds);

// Runs the message loop until condition holds or timeoutMs passes; returns the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

// A one-route HTTP server on 127.0.0.1 for the update check: every GET gets the same body, after an
// optional delay. It stops (dropping an answer it is still holding back) when destroyed.
class LocalHttpServer : private juce::Thread
{
public:
    explicit LocalHttpServer (const juce::String& body, int answerDelayMs = 0);
    ~LocalHttpServer() override;

    // http://127.0.0.1:<port>/version.json
    juce::URL versionUrl() const;

    // Requests received so far (counted when the request has been read, before any delay).
    int getRequestCount() const noexcept { return requests.load(); }

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);

    const juce::String body;
    const int answerDelayMs;
    juce::StreamingSocket listener;
    std::atomic<int> requests{ 0 };
};

// A loopback address where nothing listens, so connections are refused.
juce::URL refusedVersionUrl();

// A processor, a temporary template folder and a local version server answering the built-in
// version (so no update is shown), for editors opened by the tests.
struct EditorFixture
{
    EditorFixture();
    ~EditorFixture();

    std::unique_ptr<KestrovaAudioProcessorEditor> openEditor();

    // Every parameter's plain value (in preset order), then every tap value.
    std::vector<float> captureSettings() const;

    void setParameter (const juce::String& id, float plainValue);

    // Where the editors opened here keep the zoom preference, and the processor its remembered MIDI
    // map: a temporary folder of their own.
    juce::File zoomSettingsFile() const { return settingsFolder.folder.getChildFile ("Editor.settings"); }
    juce::File midiDefaultsFile() const { return settingsFolder.folder.getChildFile ("MIDI.settings"); }

    TempFolder settingsFolder;
    KestrovaAudioProcessor processor{ midiDefaultsFile() };
    TempFolder presetFolder;
    // Answers the plug-in's own version: no update to announce.
    LocalHttpServer server{ juce::String (R"({"version":")") + JucePlugin_VersionString + R"("})" };
};

// True when the framework found a screen. Without one it cannot lay out a window of its own (such as
// the save dialog), and such tests skip. When there is one, X errors are ignored from then on, as
// the framework does in a standalone application: on a bare virtual display with no window manager
// its window properties name atoms the server does not know, and Xlib's default handler would end
// the test process on that harmless error.
bool prepareDisplay();

// Writes the image to <build folder>/editor-snapshots/<name>.png, where the build folder is
// $KESTROVA_BUILD_DIR (set by ctest) or else the current directory.
juce::File writeSnapshot (const juce::Image& image, const juce::String& name);
} // namespace EditorTestSupport
