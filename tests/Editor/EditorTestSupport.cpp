#include "Editor/EditorTestSupport.h"

#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"

#include <cstdlib>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace juce
{
// The framework's own dispatch step (its plug-in clients drive their message loop with it); the
// tests run without modal loops, so they pump messages through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTestSupport
{
void pumpMessages (int milliseconds)
{
    // The condition never holds, so the full time is spent pumping.
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // The condition is tested before the clock, so one that already holds returns true without
    // dispatching a message, even with a timeout of 0.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        // With true the call comes back at once when the queue is empty. The short sleep then
        // keeps the loop from spinning while the deadline is still checked about every
        // millisecond.
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

LocalHttpServer::LocalHttpServer (const juce::String& b, int delayMs) :
    juce::Thread ("LocalHttpServer"), body (b), answerDelayMs (delayMs)
{
    // Port 0 lets the system choose a free port. The socket is bound before the thread starts, so
    // versionUrl() is usable once the constructor returns.
    listener.createListener (0, "127.0.0.1");
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    // The thread must end before the listener closes, because run() polls that socket. Its socket
    // waits last 20 ms and the answer delay is interruptible, so it ends well within the limit.
    stopThread (5000);
    listener.close();
}

juce::URL LocalHttpServer::versionUrl() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/version.json");
}

void LocalHttpServer::run()
{
    while (!threadShouldExit())
    {
        // Polled so that stopping never depends on interrupting a blocked accept.
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        // Connections are served one after the other. The pointer owns the accepted socket, which
        // closes when serve() returns.
        if (std::unique_ptr<juce::StreamingSocket> connection{ listener.waitForNextConnection() })
            serve (*connection);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::String request;
    char buffer[1024];
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (!request.contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < deadline && !threadShouldExit())
    {
        if (connection.waitUntilReady (true, 20) != 1)
            continue;
        // A read takes whatever has arrived, which may be only part of the request, so pieces are
        // collected until the blank line that ends the headers. Zero or less means the client
        // closed or failed, and such a request is not counted.
        const int n = connection.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            return;
        request += juce::String::fromUTF8 (buffer, n);
    }
    ++requests;

    // The wait returns true when stopThread() wakes it and false when the full delay has passed.
    if (answerDelayMs > 0 && wait (answerDelayMs))
        return; // stopped while holding the answer back

    // Converted first because Content-Length counts UTF-8 bytes, not characters.
    const auto payload = body.toStdString();
    const auto response =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (payload.size()) +
        "\r\nConnection: close\r\n\r\n" + payload;
    connection.write (response.data(), (int)response.size());
}

juce::URL refusedVersionUrl()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/version.json");
}

EditorFixture::EditorFixture() = default;

EditorFixture::~EditorFixture()
{
    // Deliver what closed editors left behind (late answers, modal completions) while the objects
    // they might wrongly touch still exist, so a fault shows here and not in a later test.
    pumpMessages (20);
}

std::unique_ptr<KestrovaAudioProcessorEditor> EditorFixture::openEditor()
{
    return std::make_unique<KestrovaAudioProcessorEditor> (processor, processor.getEditorContext(), presetFolder.folder,
                                                           server.versionUrl(), zoomSettingsFile());
}

std::vector<float> EditorFixture::captureSettings() const
{
    std::vector<float> values;
    for (const auto* id : ParamIDs::all)
        values.push_back (processor.getValueTreeState().getRawParameterValue (id)->load());
    for (const auto& id : TapValueIds::all())
        values.push_back (processor.getTapValue (id));
    return values;
}

void EditorFixture::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    // The host-facing setter takes a value from 0 to 1, so the parameter's own range converts the
    // plain one.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

bool prepareDisplay()
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return false;

#if JUCE_LINUX
    // The framework has loaded Xlib by now (it found the displays through it).
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
    {
        if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setErrorHandler ([] (void*, void*) { return 0; });
        dlclose (xlib);
    }
#endif
    return true;
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* buildDir = std::getenv ("KESTROVA_BUILD_DIR");
    const auto base = buildDir != nullptr && *buildDir != 0 ? juce::File (juce::String::fromUTF8 (buildDir))
                                                            : juce::File::getCurrentWorkingDirectory();
    const auto folder = base.getChildFile ("editor-snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");

    // The stream would otherwise append to a picture left by an earlier run.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (image, out);
    return file;
}
} // namespace EditorTestSupport
