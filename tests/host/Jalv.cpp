#include "Jalv.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace Jalv
{
Values valuesSent (const juce::String& dump)
{
    const juce::String propertyPrefix = juce::String ("patch:property <") + KESTROVA_LV2_URI + ":";
    Values values;
    for (int at = dump.indexOf (propertyPrefix); at >= 0; at = dump.indexOf (at + 1, propertyPrefix))
    {
        const auto idStart = at + propertyPrefix.length();
        const auto id = dump.substring (idStart, dump.indexOfChar (idStart, '>'));
        const auto value = dump.indexOf (idStart, "patch:value");
        if (value < 0)
            break;
        auto text = dump.substring (value + 11).trimStart().trimCharactersAtStart ("\"");
        values[id] = text.initialSectionContainingOnly ("0123456789.-+eE").getDoubleValue();
    }
    return values;
}

bool couldNotReachServer (const juce::String& output)
{
    // "jack server is not running", and "Failed to connect to audio system" in this host's version.
    return output.contains ("Failed to connect to JACK") || output.contains ("Failed to open") ||
           output.contains ("Failed to connect to audio system") || output.contains ("jack server is not running");
}

bool writeStateFolder (const juce::File& folder, const juce::MemoryBlock& pluginBlock)
{
    if (!folder.createDirectory())
        return false;
    const juce::String uri (KESTROVA_LV2_URI);
    return folder.getChildFile ("manifest.ttl")
               .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "<state.ttl> a pset:Preset ;\n\tlv2:appliesTo <" +
                                 uri + "> ;\n\trdfs:seeAlso <state.ttl> .\n") &&
           folder.getChildFile ("state.ttl")
               .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "<> a pset:Preset ;\n\tlv2:appliesTo <" +
                                 uri + "> ;\n\tstate:state [\n\t\t<" + uri + ":StateString> \"" +
                                 pluginBlock.toBase64Encoding() + "\"\n\t] .\n");
}
} // namespace Jalv

namespace
{
// Whether any JACK server process runs on this machine (of any user).
bool anyJackServerRunning()
{
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto command = entry.getFile().getChildFile ("comm").loadFileAsString().trim();
        if (command == "jackd" || command == "jackdbus")
            return true;
    }
    return false;
}

// A server that died without stopping (killed, or the machine's test run aborted) leaves its entry in
// JACK's shared-memory registry, which holds only a few servers and frees an entry only for a new
// server of the same name; once it is full, every new server is refused ("Too many servers already
// active"). With no JACK server running at all, nothing in the registry is alive, so it and the
// servers' leftovers are removed and JACK starts a fresh one.
void removeLeftoversOfDeadJackServers()
{
    if (anyJackServerRunning())
        return;
    // Its sockets are neither files nor folders to the framework's directory search.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm", error))
        if (entry.path().filename().string().rfind ("jack", 0) == 0)
            std::filesystem::remove_all (entry.path(), error);
}
} // namespace

PrivateJackServer::PrivateJackServer() :
    name ("kestrova-test-" + juce::String (getpid()) + "-" + juce::String (juce::Time::currentTimeMillis()))
{
    removeLeftoversOfDeadJackServers();

    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);

    const std::string program = Jalv::jackServerProgram.getFullPathName().toStdString();
    std::vector<std::string> args{
        program, "--no-realtime", "-n", name.toStdString(), "-d", "dummy", "-r", "48000", "-p", "512"
    };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // Its output goes nowhere, so that it never blocks on a pipe nobody reads while it stops.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    started = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    // A server JACK refuses exits at once; the test then says so instead of waiting for a host
    // that cannot connect. One that is up has made its socket.
    for (int i = 0; started && i < 200; ++i)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            started = false;
            break;
        }
        if (juce::File ("/dev/shm").getNumberOfChildFiles (juce::File::findFiles, "jack_" + name + "_*") > 0)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
    }
}

PrivateJackServer::~PrivateJackServer()
{
    if (!started)
        return;
    ::kill (pid, SIGTERM);
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    ::kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}
