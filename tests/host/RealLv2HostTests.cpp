// A real LV2 host from the distribution (jalv, with its generic controls, on a private JACK server
// with the dummy driver) runs the built bundle: it must end up with every parameter's true value,
// after insertion, after a restored state and after loading one of the bundle's presets. The host
// shows a value only when the plug-in sends it (patch:Set), so this is what a user sees in its
// controls and automation lanes.
//
// Needs a display for the host's window: ctest runs it under xvfb-run.

#include "HostState.h"
#include "PluginStateBlock.h"
#include "Presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace
{
const juce::File jalvProgram ("/usr/bin/jalv.gtk3");
const juce::File jackServer ("/usr/bin/jackd");

using Values = std::map<juce::String, double>;

// The last value the plug-in sent for each of its properties, from the host's dump of what the
// plug-in sent to its controls.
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

Values parameterValues (const PluginStateBlock::Values& state)
{
    Values values;
    for (const auto& [id, text] : state.parameters)
        values[id] = text.getDoubleValue();
    return values;
}

// The first parameter whose value the host lacks or has wrong, or an empty text.
std::string firstWrongValue (const Values& expected, const Values& sent)
{
    for (const auto& [id, value] : expected)
    {
        const auto found = sent.find (id);
        if (found == sent.end())
            return (id + " was never sent").toStdString();
        if (!(std::abs (found->second - value) <= 1.0e-4 * std::max (1.0, std::abs (value))))
            return (id + " is " + juce::String (found->second) + ", not " + juce::String (value)).toStdString();
    }
    return {};
}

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

// A JACK server of its own, with the dummy driver (no audio device), for the length of a test. It
// is asked to stop and waited for: a server that is killed leaves its entry in the shared-memory
// registry (see removeLeftoversOfDeadJackServers).
class PrivateJackServer
{
public:
    PrivateJackServer() : name ("kestrova-test-" + juce::String (juce::Time::currentTimeMillis()))
    {
        removeLeftoversOfDeadJackServers();

        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);

        const std::string program = jackServer.getFullPathName().toStdString();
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

    ~PrivateJackServer()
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

    juce::String name;
    bool started = false;

private:
    pid_t pid = -1;
};

// Runs the host on the plug-in until every expected value arrived or 20 s passed, and returns what
// it printed. A host that could not reach the JACK server yet is started again.
juce::String runHostUntil (const juce::StringArray& hostOptions, const Values& expected)
{
    juce::String output;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Line-buffered, so that every value the host printed is read before it is ended.
        juce::StringArray command{ "/usr/bin/stdbuf", "-oL", jalvProgram.getFullPathName(), "--generic-ui", "--dump" };
        command.addArray (hostOptions);
        command.add (KESTROVA_LV2_URI);

        juce::ChildProcess host;
        if (!host.start (command))
            return "could not start " + jalvProgram.getFullPathName();

        // The host runs until it is closed: it is ended as soon as the values are in, or by the
        // watchdog at the deadline.
        std::atomic<bool> done{ false };
        std::thread watchdog (
            [&]
            {
                while (!done && juce::Time::getMillisecondCounter() < deadline)
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                host.kill();
            });

        output.clear();
        char buffer[4096];
        for (;;)
        {
            const auto read = host.readProcessOutput (buffer, sizeof (buffer));
            if (read <= 0)
                break;
            output += juce::String::fromUTF8 (buffer, read);
            if (firstWrongValue (expected, valuesSent (output)).empty())
                break;
        }
        done = true;
        watchdog.join();

        // The server may still be starting: the host then says it found no server ("jack server is
        // not running", "Failed to connect to audio system" in this host's version).
        const bool noServerYet = output.contains ("Failed to connect to JACK") || output.contains ("Failed to open") ||
                                 output.contains ("Failed to connect to audio system") ||
                                 output.contains ("jack server is not running");
        if (!noServerYet)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    return output;
}

class RealLv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jalvProgram.existsAsFile()) << "the LV2 host jalv is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (jackServer.existsAsFile()) << "the JACK server is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (jack.started) << "the private JACK server did not start";

        // The framework's LV2 hosting (which also points the host's plug-in search at the built
        // bundle) gives the state the plug-in starts with.
        HostedPlugin plugin (lv2Format());
        ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
        plugin.instance->getStateInformation (templateState);
        const auto block = HostState::unwrap (lv2Format(), templateState);
        ASSERT_TRUE (block.has_value());
        const auto state = PluginStateBlock::read (*block);
        ASSERT_TRUE (state.has_value());
        defaults = parameterValues (*state);
        ASSERT_EQ (defaults.size(), 30u);
    }

    static HostFormat lv2Format() { return hostFormats()[1]; }

    PrivateJackServer jack;
    juce::MemoryBlock templateState;
    Values defaults;
    juce::TemporaryFile stateFolder;
};
} // namespace

TEST_F (RealLv2Host, HasEveryValueAfterInsertion)
{
    const auto output = runHostUntil ({}, defaults);
    EXPECT_EQ (firstWrongValue (defaults, valuesSent (output)), "") << output.substring (0, 3000);
}

TEST_F (RealLv2Host, HasEveryValueOfARestoredState)
{
    // A state with every parameter away from its default, saved before the programs existed.
    juce::MemoryBlock block;
    ASSERT_TRUE (
        juce::File (KESTROVA_FIXTURES_DIR).getChildFile ("host/state-before-programs.bin").loadFileAsData (block));
    const auto state = PluginStateBlock::read (block);
    ASSERT_TRUE (state.has_value());
    const auto expected = parameterValues (*state);
    for (const auto& [id, value] : expected)
        ASSERT_NE (value, defaults[id]) << id;

    // The host's own state folder, as it saves one: the plug-in's block under "StateString".
    const auto folder = stateFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const juce::String uri (KESTROVA_LV2_URI);
    folder.getChildFile ("manifest.ttl")
        .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "<state.ttl> a pset:Preset ;\n\tlv2:appliesTo <" +
                          uri + "> ;\n\trdfs:seeAlso <state.ttl> .\n");
    folder.getChildFile ("state.ttl")
        .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                          "<> a pset:Preset ;\n\tlv2:appliesTo <" +
                          uri + "> ;\n\tstate:state [\n\t\t<" + uri + ":StateString> \"" + block.toBase64Encoding() +
                          "\"\n\t] .\n");

    const auto output = runHostUntil ({ "--load", folder.getFullPathName() }, expected);
    folder.deleteRecursively();
    EXPECT_EQ (firstWrongValue (expected, valuesSent (output)), "") << output.substring (0, 3000);
}

TEST_F (RealLv2Host, HasEveryValueOfAPresetItLoads)
{
    const auto& presets = getFactoryPresets();
    const auto k = 7;
    Values expected;
    for (const auto& value : presets[(size_t)k].values)
        if (defaults.count (value.id) != 0)
            expected[value.id] = value.value;
    ASSERT_EQ (expected.size(), 30u);

    const auto presetUri = juce::String (KESTROVA_LV2_URI) + ":preset" + juce::String (k + 1);
    const auto output = runHostUntil ({ "--preset", presetUri }, expected);
    EXPECT_EQ (firstWrongValue (expected, valuesSent (output)), "") << output.substring (0, 3000);
}
