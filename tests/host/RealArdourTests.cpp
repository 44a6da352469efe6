// A real DAW from the distribution, Ardour 7, runs the built bundles headless: its Lua session tool
// (ardour7-lua, "None (Dummy)" audio backend) makes a session with a short burst on a stereo track
// and the plug-in inserted after it, sets four parameters through Ardour's own controls, exports,
// saves; then it reopens the session, reads the controls back and exports again. Both exports must
// hold the dry burst and its echo exactly 300 ms later, and be the same sample for sample. For the
// VST3, two more sessions add a second track, "Key", routed into the plug-in's side chain (Ardour's
// Lua gives the plug-in one), with Duck Key listening to it: once playing a burst under the echo,
// once silent; the echo must come out lowered by the key's level under its burst and unlowered
// with the key silent.
//
// Everything Ardour writes (its settings, caches, plug-in scan results, the session) goes into a
// temporary folder: HOME and the XDG folders point there, and Ardour looks for plug-ins only in the
// build's bundles.
//
// Ardour 7.3 itself fails now and then, with no plug-in of ours in the session as well (seen with
// the burst generator alone):
// - it aborts when one of glibc's heap checks fires while it closes a session after its work is done
//   ("malloc assertion failure", "double free or corruption");
// - its exporter frees its objects from more than one thread when an export ends, and crashes so
//   (glibc's heap messages, now and then a segmentation fault): in its graph's reset on the audio
//   thread, in its channel configuration's teardown on the main thread, in its timespan thread;
// - its exporter deadlocks before it starts: loading a session leaves the butler thread work that
//   needs the engine's process lock, and the exporter takes that lock and waits for the butler.
// The Lua tool and the exporter run under the debugger, so each of these is told by its stacks (the
// crashed thread's, with no frame of ours; for the deadlock, the main thread's and the butler's). A session
// that ends in one of them, and only them, is run again; any other crash, any other time-out, a
// silent or a wrong export never is.

#include "HostState.h"
#include "PluginStateBlock.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace
{
const juce::File luaSessionProgram ("/usr/bin/ardour7-lua");
const juce::File exportProgram ("/usr/bin/ardour7-export");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
const juce::File debugger ("/usr/bin/gdb");
const juce::File scriptsFolder (KESTROVA_ARDOUR_SCRIPTS_DIR);
// The binary sits in Kestrova.vst3/Contents/<arch>/; Ardour's scanner takes the bundle folder.
const juce::File vst3Bundle = juce::File (KESTROVA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();

constexpr int sampleRate = 48000;
constexpr int rangeSamples = sampleRate * 3 / 2;
// Where the burst generator (burst.lua) starts its burst on the timeline, and how long it lasts.
// Ardour's export tool does not start its file exactly at the timeline's 0 (Ardour 7.3 with the
// dummy backend puts the burst 256 samples late, with no plug-in in the session too), so the dry
// burst may lie within a few blocks of there; the echo is measured from where the burst is.
constexpr int burstStart = sampleRate / 4;
constexpr int burstSlack = 2048;
constexpr int burstLength = sampleRate / 100;
constexpr int echoDelay = sampleRate * 300 / 1000;
// The first extra tap of the default tap set sounds 150 ms after the input, the second 350 ms.
constexpr int firstTapEnd = sampleRate * 150 / 1000 + burstLength;
constexpr int secondTapStart = sampleRate * 350 / 1000;
constexpr float silence = 1.0e-3f;

// glibc's messages when one of its heap checks fails in Ardour's teardown.
constexpr const char* ardourTeardownAborts[] = { "malloc assertion failure", "double free or corruption",
                                                 "munmap_chunk(): invalid pointer", "free(): invalid",
                                                 "corrupted size vs. prev_size" };

// The four parameters the test sets through Ardour: ID, the name Ardour shows, the value.
struct Setting
{
    const char* id;
    const char* name;
    double value;
};
constexpr Setting settings[] = {
    { "syncEnabled", "Tempo Sync", 0.0 },
    { "delayTimeMs", "Delay Time", 300.0 },
    { "reverbOn", "Reverb On", 0.0 },
    { "dryWet", "Dry/Wet", 0.5 },
};

// For the side-chain sessions, besides those: the ducker at its deepest, listening to the key.
constexpr Setting duckSettings[] = {
    { "characterOn", "Character On", 1.0 },
    { "wowFlutterAmount", "Wow/Flutter", 0.0 },
    { "duckAmount", "Duck", 1.0 },
    { "duckKey", "Duck Key", 1.0 },
};
// The key generator's burst (keyburst.lua): from 0.45 s for 0.3 s, a square wave at 0.9, under the
// echo of the dry burst (0.55 s), which is measured well inside it.
constexpr int keyBurstStart = sampleRate * 45 / 100;
constexpr int keyBurstEnd = keyBurstStart + sampleRate * 3 / 10;

struct ArdourFormat
{
    const char* name; // as Ardour's plug-in types are named

    bool isVst3() const { return juce::String (name) == "VST3"; }

    // A setting's value in Ardour's units for the format's controls: VST3 hosts see every parameter
    // normalised (Delay Time runs from 1 to 2000 ms with a skew of 0.3), LV2 hosts see plain values.
    double controlValue (const Setting& setting) const
    {
        if (isVst3() && juce::String (setting.id) == "delayTimeMs")
            return std::pow ((setting.value - 1.0) / 1999.0, 0.3);
        return setting.value;
    }

    // The settings as the session script takes them: "id|name=value;...". Ardour names a VST3's
    // controls as the plug-in shows them, an LV2's after the property's URI, which ends in the ID.
    juce::String settingList (bool withDucking = false) const
    {
        juce::StringArray pairs;
        const auto add = [&] (const Setting& setting) {
            pairs.add (juce::String (setting.id) + "|" + setting.name + "=" + juce::String (controlValue (setting), 9));
        };
        for (const auto& setting : settings)
            add (setting);
        if (withDucking)
            for (const auto& setting : duckSettings)
                add (setting);
        return pairs.joinIntoString (";");
    }
};

std::vector<ArdourFormat> ardourFormats()
{
    return { { "VST3" }, { "LV2" } };
}

// How many complete sessions a test runs: 3 unless KESTROVA_ARDOUR_RUNS says otherwise (to soak).
int sessionRuns()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("KESTROVA_ARDOUR_RUNS", "3");
    return juce::jmax (1, text.getIntValue());
}

struct ProgramRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
    juce::String output;

    bool succeeded() const { return started && !timedOut && signal == 0 && exitCode == 0; }
    juce::String outcome() const
    {
        if (!started)
            return "could not be started";
        if (timedOut)
            return "was ended after its time limit";
        if (signal != 0)
            return "died of signal " + juce::String (signal);
        return "exited with " + juce::String (exitCode);
    }
};

// Runs a program with the test's environment, its output (both streams) into a file, and waits for
// it up to the time limit. A crash is told apart from an exit, which a shell's status would hide.
// When the time is up, `atTimeLimit` (if given) is called with the program's process ID and the
// program gets a little longer to end by itself (a debugger to print where its program hangs); then
// everything it started is ended.
ProgramRun runProgram (const std::vector<std::string>& args, const juce::File& log, int timeLimitSeconds,
                       std::function<void (pid_t)> atTimeLimit = {})
{
    ProgramRun run;
    // Line-buffered, so that what the program printed before it died is in the log.
    std::vector<std::string> ownArgs{ "/usr/bin/stdbuf", "-oL", "-eL" };
    ownArgs.insert (ownArgs.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : ownArgs)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const auto logPath = log.getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    // A process group of its own, so that a time-out ends everything it started (a debugged program
    // would outlive its debugger).
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);
    pid_t pid = -1;
    run.started = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    if (!run.started)
        return run;

    int status = 0;
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeLimitSeconds * 1000;
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            if (!run.timedOut && atTimeLimit)
            {
                run.timedOut = true;
                atTimeLimit (pid);
                deadline = juce::Time::getMillisecondCounter() + 30000;
                continue;
            }
            run.timedOut = true;
            ::kill (-pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        run.signal = WTERMSIG (status);
    run.output = log.loadFileAsString();
    return run;
}

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf (pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // /proc/PID/stat: "PID (name) state PPID ..."; the name may hold spaces, not ")".
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 2 && fields[2].getIntValue() == parent)
            children.push_back ((pid_t)entry.getFile().getFileName().getIntValue());
    }
    return children;
}

// What marks the end of the crashed thread's stack and the start of every thread's, in a debugger's
// report.
constexpr const char* everyThreadsStack = "KESTROVA every thread:";

// Runs a program under the debugger, which prints the stack of the thread that crashed, if one did,
// and then every thread's. A program still running at the time limit is interrupted, so that the
// report shows where each of its threads waits. The run's outcome is the program's, read from what
// the debugger reports.
ProgramRun runUnderDebugger (const std::vector<std::string>& args, const juce::File& log, int timeLimitSeconds)
{
    std::vector<std::string> debuggerArgs{ debugger.getFullPathName().toStdString(),
                                           "-batch",
                                           "-nx",
                                           "-q",
                                           "-ex",
                                           "set pagination off",
                                           "-ex",
                                           "run",
                                           "-ex",
                                           "bt 40",
                                           "-ex",
                                           std::string ("echo \\n") + everyThreadsStack + "\\n",
                                           "-ex",
                                           "thread apply all bt 30",
                                           "--args" };
    debuggerArgs.insert (debuggerArgs.end(), args.begin(), args.end());
    const auto interruptProgram = [] (pid_t debuggerProcess)
    {
        for (const auto program : childrenOf (debuggerProcess))
            ::kill (program, SIGINT);
    };
    auto run = runProgram (debuggerArgs, log, timeLimitSeconds, interruptProgram);
    if (!run.started || run.timedOut)
        return run;

    static const std::pair<const char*, int> signals[] = {
        { "SIGSEGV", SIGSEGV }, { "SIGABRT", SIGABRT }, { "SIGBUS", SIGBUS }, { "SIGFPE", SIGFPE }, { "SIGILL", SIGILL }
    };
    const auto stopped = run.output.indexOf ("received signal ");
    if (stopped >= 0)
    {
        run.signal = -1;
        for (const auto& [name, number] : signals)
            if (run.output.substring (stopped + 16).startsWith (name))
                run.signal = number;
        return run;
    }
    run.signal = 0;
    if (run.output.contains ("exited normally]"))
        run.exitCode = 0;
    else if (const auto code = run.output.fromLastOccurrenceOf ("exited with code ", false, false); code.isNotEmpty())
        run.exitCode = (int)std::strtol (code.toRawUTF8(), nullptr, 8); // the debugger prints it in octal
    else
        run.exitCode = -1; // the debugger could not run it
    return run;
}

// The stack of the thread that crashed, as the debugger printed it first.
juce::String crashedThreadsStack (const ProgramRun& run)
{
    return run.output.fromFirstOccurrenceOf ("received signal ", false, false)
        .upToFirstOccurrenceOf (everyThreadsStack, false, false);
}

// The stack of the first thread whose heading (`Thread N (Thread 0x... (LWP n) "name"):`, from
// after "Thread ") matches, from the debugger's report of every thread; empty when none does.
juce::String threadsStack (const ProgramRun& run, const std::function<bool (const juce::String&)>& matches)
{
    auto report = run.output.fromFirstOccurrenceOf (everyThreadsStack, false, false);
    while (report.contains ("\nThread "))
    {
        report = report.fromFirstOccurrenceOf ("\nThread ", false, false);
        const auto stack = report.upToFirstOccurrenceOf ("\nThread ", false, false);
        if (matches (stack.upToFirstOccurrenceOf ("\n", false, false)))
            return stack;
    }
    return {};
}

// Whether a run ended in a crash of Ardour's exporter: the crashed thread's stack runs through
// Ardour's export code and holds no frame of ours. Ardour 7.3's exporter frees its objects from
// more than one thread when an export ends; it crashes so with no plug-in of ours in the session
// too (the burst generator alone), in its graph's reset on the audio thread
// (ExportGraphBuilder::reset), in its channel configuration's teardown on the main thread
// (~PortExportChannel) and in its timespan thread (ExportHandler::start_timespan_bg).
bool ardoursExporterCrash (const ProgramRun& run)
{
    if (run.signal != SIGSEGV && run.signal != SIGABRT)
        return false;
    const auto stack = crashedThreadsStack (run);
    const auto inExporter = stack.contains ("ARDOUR::Export") || stack.contains ("ARDOUR::PortExportChannel") ||
                            stack.contains ("AudioGrapher::");
    return inExporter && !stack.containsIgnoreCase ("kestrova");
}

// Whether an export that ran out of time is held in Ardour 7.3's own deadlock before it starts:
// loading a session leaves its butler thread work to do that needs the engine's process lock (the
// playback and capture buffers are sized again), and the exporter takes that lock and then waits
// for the butler to finish. The main thread waits in Session::start_audio_export for the butler, the
// butler in Session::butler_transport_work for the lock, and not one sample has been exported. It
// happens with no plug-in of ours in the session too.
bool ardoursExportDeadlock (const ProgramRun& run)
{
    if (!run.timedOut || run.output.contains ("* Exporting Audio"))
        return false;
    const auto mainThread = threadsStack (run, [] (const juce::String& heading) { return heading.startsWith ("1 ("); });
    const auto butler =
        threadsStack (run, [] (const juce::String& heading) { return heading.endsWith ("\"butler\"):"); });
    return mainThread.contains ("ARDOUR::Butler::wait_until_finished") &&
           mainThread.contains ("ARDOUR::Session::start_audio_export") &&
           butler.contains ("ARDOUR::Session::butler_transport_work");
}

// The lines "KESTROVA read NAME=VALUE" the session script printed.
std::map<juce::String, double> controlsRead (const juce::String& output)
{
    std::map<juce::String, double> values;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("KESTROVA read "))
        {
            const auto pair = line.fromFirstOccurrenceOf ("KESTROVA read ", false, false);
            values[pair.upToLastOccurrenceOf ("=", false, false)] =
                pair.fromLastOccurrenceOf ("=", false, false).getDoubleValue();
        }
    return values;
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return std::nullopt;
    juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// The first sample of a channel from `from` on (up to `to`) that is not silent, or -1.
int firstSound (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    const auto* samples = audio.getReadPointer (channel);
    for (int i = juce::jmax (0, from); i < juce::jmin (to, audio.getNumSamples()); ++i)
        if (std::abs (samples[i]) > silence)
            return i;
    return -1;
}

// What is wrong with an export: the dry burst near where the generator put it, then nothing until
// the echo exactly 300 ms after it (the default tap set's taps at 150 ms and 350 ms lie outside
// that stretch). Empty when it is right.
std::string exportFault (const juce::AudioBuffer<float>& audio)
{
    if (audio.getNumChannels() != 2 || audio.getNumSamples() != rangeSamples)
        return "the export has " + std::to_string (audio.getNumChannels()) + " channels and " +
               std::to_string (audio.getNumSamples()) + " samples, not 2 and " + std::to_string (rangeSamples);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto where = "channel " + std::to_string (channel) + ": ";
        const auto dry = firstSound (audio, channel, 0, rangeSamples);
        if (dry < 0)
            return where + "the export is silent";
        if (std::abs (dry - burstStart) > burstSlack)
            return where + "the burst starts at sample " + std::to_string (dry) + ", not near " +
                   std::to_string (burstStart);
        const auto echo = firstSound (audio, channel, dry + firstTapEnd, dry + secondTapStart);
        if (echo != dry + echoDelay)
            return where + "the first sound after the 150 ms tap is at sample " + std::to_string (echo) + ", not " +
                   std::to_string (dry + echoDelay) + " (300 ms after the burst at " + std::to_string (dry) + ")";
    }
    return {};
}

// One temporary home for Ardour and one session in it, removed afterwards.
class ArdourWorkspace
{
public:
    // keyKind: nullptr for a session without a side chain; "burst" or "silent" for one whose "Key"
    // track feeds the plug-in's side chain, playing the key generator or nothing (see session.lua).
    explicit ArdourWorkspace (const ArdourFormat& format, const char* keyKind = nullptr) :
        root (juce::File::createTempFile ("kestrova-ardour"))
    {
        root.createDirectory();
        const auto home = root.getChildFile ("home");
        const auto config = home.getChildFile (".config");
        config.getChildFile ("ardour7/scripts").createDirectory();
        for (const auto* script : { "burst.lua", "keyburst.lua" })
            scriptsFolder.getChildFile (script).copyFileTo (
                config.getChildFile ("ardour7/scripts").getChildFile (script));
        exports.createDirectory();

        environment = {
            { "HOME", home.getFullPathName() },
            { "XDG_CONFIG_HOME", config.getFullPathName() },
            { "XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName() },
            { "XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName() },
            { "XDG_STATE_HOME", home.getChildFile (".local/state").getFullPathName() },
            // Only our bundles: the VST3 build folder holds Kestrova.vst3, the LV2 one Kestrova.lv2.
            { "VST3_PATH", vst3Bundle.getParentDirectory().getFullPathName() },
            { "LV2_PATH", juce::File (KESTROVA_LV2_BUNDLE).getParentDirectory().getFullPathName() },
            { "KESTROVA_SESSION_DIR", root.getChildFile ("session").getFullPathName() },
            { "KESTROVA_SESSION_NAME", "echo" },
            { "KESTROVA_PLUGIN_TYPE", format.name },
            { "KESTROVA_PLUGIN_NAME", "Kestrova" },
            { "KESTROVA_SET", format.settingList (keyKind != nullptr) },
            { "KESTROVA_RANGE_SAMPLES", juce::String (rangeSamples) },
        };
        if (keyKind != nullptr)
            environment.emplace_back ("KESTROVA_KEY", keyKind);
    }

    // Kept when KESTROVA_ARDOUR_KEEP is set, to look into a failure.
    ~ArdourWorkspace()
    {
        if (juce::SystemStats::getEnvironmentVariable ("KESTROVA_ARDOUR_KEEP", {}).isEmpty())
            root.deleteRecursively();
    }

    // Runs the session script's step ("create" or "reopen") in ardour7-lua, under the debugger like
    // the exports, so that a crash shows where it happened.
    ProgramRun runStep (const char* step) const
    {
        useEnvironment();
        setenv ("KESTROVA_STEP", step, 1);
        return runUnderDebugger ({ "/bin/sh", luaSessionProgram.getFullPathName().toStdString(),
                                   scriptsFolder.getChildFile ("session.lua").getFullPathName().toStdString() },
                                 root.getChildFile (juce::String (step) + ".log"), 180);
    }

    // Ardour takes VST3 plug-ins from its scan cache (in XDG_CACHE_HOME), which its scanner fills.
    ProgramRun scanVst3() const
    {
        useEnvironment();
        setenv ("LD_LIBRARY_PATH", "/usr/lib/ardour7", 1);
        auto run = runProgram (
            { vst3Scanner.getFullPathName().toStdString(), "-f", vst3Bundle.getFullPathName().toStdString() },
            root.getChildFile ("scan.log"), 120);
        unsetenv ("LD_LIBRARY_PATH");
        return run;
    }

    // Exports a saved snapshot ("echo", the new session; "reopened") with ardour7-export, as 32-bit
    // float WAV without dither, so that two exports of the same audio are the same bit for bit. An
    // export takes a few seconds; Ardour 7.3's exporter now and then never starts rolling (its main
    // thread waits for its butler thread, which waits for a lock), so it gets a minute, not three.
    ProgramRun exportSnapshot (const char* snapshot) const
    {
        useEnvironment();
        // Through Ardour's own launcher, which sets its library and data paths and hands over to it.
        return runUnderDebugger ({ "/bin/sh", exportProgram.getFullPathName().toStdString(), "-b", "float", "-o",
                                   exportFile (snapshot).getFullPathName().toStdString(),
                                   root.getChildFile ("session").getFullPathName().toStdString(), snapshot },
                                 root.getChildFile (juce::String ("export-") + snapshot + ".log"), 60);
    }

    juce::File exportFile (const char* name) const { return exports.getChildFile (juce::String (name) + ".wav"); }

    // The plug-in states an LV2 host saved with the session (one folder per saved state).
    juce::Array<juce::File> savedLv2States() const
    {
        return root.getChildFile ("session/plugins").findChildFiles (juce::File::findFiles, true, "state.ttl");
    }

private:
    void useEnvironment() const
    {
        unsetenv ("KESTROVA_KEY");
        for (const auto& [name, value] : environment)
            setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
    }

    juce::File root;
    juce::File exports{ root.getChildFile ("exports") };
    std::vector<std::pair<juce::String, juce::String>> environment;
};

// Which of glibc's heap messages ended a run, when that alone may have it run again: Ardour's own
// abort (SIGABRT) in its teardown, the message after the line `reached` that marks the point from
// which the teardown runs. Null for any other outcome.
const char* ardoursTeardownAbort (const ProgramRun& run, const char* reached)
{
    if (!run.started || run.timedOut || run.signal != SIGABRT)
        return nullptr;
    const auto from = run.output.indexOf (reached);
    for (const auto* message : ardourTeardownAborts)
        if (from >= 0 && run.output.indexOf (from, message) > from)
            return message;
    return nullptr;
}

class RealArdour : public ::testing::TestWithParam<ArdourFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (luaSessionProgram.existsAsFile())
            << "Ardour 7 is not installed (scripts/install-deps.sh --ardour installs it)";
    }

    // One complete session: create and save, export; reopen, read back and save, export. One of
    // Ardour's own faults (see the top of this file) makes it start again, up to six attempts in
    // all: its exporter's deadlock comes more often on a busy machine (twice in a row was seen).
    void runSession (int number)
    {
        SCOPED_TRACE ("session " + std::to_string (number));
        const auto& format = GetParam();
        for (int attempt = 1;; ++attempt)
        {
            ArdourWorkspace workspace (format);
            const auto again = [&] (const ProgramRun& run, const char* what)
            { return isOwnFault (run, what, attempt); };

            if (format.isVst3())
            {
                const auto scan = workspace.scanVst3();
                ASSERT_TRUE (scan.succeeded()) << failure (scan, "ardour-vst3-scanner");
            }

            const auto created = workspace.runStep ("create");
            if (again (created, "ardour7-lua (create)"))
                continue;
            ASSERT_TRUE (created.succeeded() && created.output.contains ("KESTROVA done"))
                << failure (created, "ardour7-lua (create)");

            const auto firstExport = workspace.exportSnapshot ("echo");
            if (again (firstExport, "ardour7-export (new session)"))
                continue;
            ASSERT_TRUE (firstExport.succeeded()) << failure (firstExport, "ardour7-export (new session)");

            const auto reopened = workspace.runStep ("reopen");
            if (again (reopened, "ardour7-lua (reopen)"))
                continue;
            ASSERT_TRUE (reopened.succeeded() && reopened.output.contains ("KESTROVA done"))
                << failure (reopened, "ardour7-lua (reopen)");

            const auto secondExport = workspace.exportSnapshot ("reopened");
            if (again (secondExport, "ardour7-export (reopened session)"))
                continue;
            ASSERT_TRUE (secondExport.succeeded()) << failure (secondExport, "ardour7-export (reopened session)");

            checkReadBack (reopened.output);
            if (!format.isVst3())
                checkSavedLv2States (workspace);
            checkExports (workspace);
            if (!HasFailure())
                std::cout << format.name << " session " << number << " passed"
                          << (attempt > 1 ? " at attempt " + std::to_string (attempt) : std::string()) << std::endl;
            return;
        }
    }

    // Whether a run ended in one of Ardour's own faults (see the top of this file) and may start
    // again, which it says; never at the last attempt.
    static bool isOwnFault (const ProgramRun& run, const char* what, int attempt)
    {
        // An export's teardown starts when its range is done, which follows the first progress
        // line closely (a short range is done before the next one).
        const auto isExport = juce::String (what).contains ("export");
        const auto* teardownAbort = ardoursTeardownAbort (run, isExport ? "* Exporting Audio" : "KESTROVA saved");
        const auto exporterCrash = isExport && ardoursExporterCrash (run);
        const auto exportDeadlock = isExport && ardoursExportDeadlock (run);
        if ((teardownAbort == nullptr && !exporterCrash && !exportDeadlock) || attempt >= maxAttempts)
            return false;
        if (teardownAbort != nullptr)
            std::cout << what << ": Ardour aborted in its teardown (\"" << teardownAbort
                      << "\", its known fault); again" << std::endl;
        else if (exporterCrash)
            std::cout << what << ": Ardour's exporter crashed freeing its objects (signal " << run.signal
                      << ", its known fault, a stack of Ardour's frames only); again" << std::endl;
        else
            std::cout << what << ": Ardour's exporter never started (its main thread and its butler "
                      << "waiting for each other, its known fault); again" << std::endl;
        return true;
    }

    static juce::String failure (const ProgramRun& run, const char* what)
    {
        return what + juce::String (" ") + run.outcome() + ":\n" + run.output.getLastCharacters (16000);
    }

    // A new session with the "Key" track in the plug-in's side chain (keyKind "burst" or
    // "silent"), the ducker listening to it, saved and exported; its export, or nothing after a
    // failure (reported). Ardour's own faults make it start again, as for the sessions above.
    std::optional<juce::AudioBuffer<float>> exportKeyedSession (const char* keyKind)
    {
        SCOPED_TRACE (juce::String ("key ") + keyKind);
        for (int attempt = 1;; ++attempt)
        {
            ArdourWorkspace workspace (GetParam(), keyKind);
            const auto scan = workspace.scanVst3();
            EXPECT_TRUE (scan.succeeded()) << failure (scan, "ardour-vst3-scanner");
            if (!scan.succeeded())
                return std::nullopt;

            const auto created = workspace.runStep ("create");
            if (isOwnFault (created, "ardour7-lua (create)", attempt))
                continue;
            EXPECT_TRUE (created.succeeded() && created.output.contains ("KESTROVA key " + juce::String (keyKind)) &&
                         created.output.contains ("KESTROVA done"))
                << failure (created, "ardour7-lua (create)");
            if (HasFailure())
                return std::nullopt;

            const auto exported = workspace.exportSnapshot ("echo");
            if (isOwnFault (exported, "ardour7-export (keyed session)", attempt))
                continue;
            EXPECT_TRUE (exported.succeeded()) << failure (exported, "ardour7-export (keyed session)");
            auto audio = readWav (workspace.exportFile ("echo"));
            EXPECT_TRUE (audio.has_value()) << "no export of the keyed session";
            if (!exported.succeeded() || !audio.has_value())
                return std::nullopt;
            EXPECT_EQ (exportFault (*audio), "") << "export of the keyed session";
            return audio;
        }
    }

    static constexpr int maxAttempts = 6;

    // The values Ardour's own controls hold after reopening. Ardour 7 shows an LV2 plug-in's
    // parameters (LV2 properties) as controls that hold only what the host itself set through them:
    // the values the plug-in sends reach Ardour's plug-in object (for its window) but not the
    // controls, and a control's saved state leaves its value out, so they read 0 after loading
    // whatever the plug-in holds and announces. For the LV2 they are printed, and the plug-in's state
    // as Ardour saved it is read instead.
    void checkReadBack (const juce::String& output)
    {
        const auto& format = GetParam();
        const auto read = controlsRead (output);
        for (const auto& setting : settings)
        {
            const auto found = read.find (setting.id);
            ASSERT_NE (found, read.end()) << setting.id << " was not read back";
            const auto expected = format.controlValue (setting);
            if (format.isVst3())
                EXPECT_NEAR (found->second, expected, 1.0e-4 * juce::jmax (1.0, std::abs (expected)))
                    << setting.name << " as Ardour's control reads it after reopening";
            else
                std::cout << setting.name << ": Ardour's control reads " << found->second << " after reopening"
                          << std::endl;
        }
    }

    // Every plug-in state Ardour saved for the LV2 (the new session's and the reopened one's) holds
    // the values set.
    void checkSavedLv2States (const ArdourWorkspace& workspace)
    {
        const auto states = workspace.savedLv2States();
        ASSERT_FALSE (states.isEmpty()) << "Ardour saved no state of the LV2";
        for (const auto& file : states)
        {
            juce::MemoryBlock turtle;
            ASSERT_TRUE (file.loadFileAsData (turtle));
            const auto block = HostState::unwrap (hostFormats()[1], turtle);
            ASSERT_TRUE (block.has_value()) << file.getFullPathName() << " holds no state of ours";
            const auto values = PluginStateBlock::read (*block);
            ASSERT_TRUE (values.has_value()) << file.getFullPathName();
            for (const auto& setting : settings)
            {
                const auto entry = std::find_if (values->parameters.begin(), values->parameters.end(),
                                                 [&] (const auto& e) { return e.first == setting.id; });
                ASSERT_NE (entry, values->parameters.end()) << setting.id;
                EXPECT_NEAR (entry->second.getDoubleValue(), setting.value, 1.0e-4 * juce::jmax (1.0, setting.value))
                    << setting.id << " in " << file.getFullPathName();
            }
        }
    }

    void checkExports (const ArdourWorkspace& workspace)
    {
        const auto first = readWav (workspace.exportFile ("echo"));
        const auto second = readWav (workspace.exportFile ("reopened"));
        ASSERT_TRUE (first.has_value()) << "no export of the new session";
        ASSERT_TRUE (second.has_value()) << "no export of the reopened session";
        EXPECT_EQ (exportFault (*first), "") << "export of the new session";
        EXPECT_EQ (exportFault (*second), "") << "export of the reopened session";
        ASSERT_EQ (first->getNumSamples(), second->getNumSamples());

        // Now and then Ardour puts the whole mix of an export, the dry burst as well, a few samples
        // later (16 in the runs seen; the burst generator places its burst by the position of the
        // processing cycle); the plug-in's part is the same when everything from the burst on is.
        const auto shift = firstSound (*second, 0, 0, rangeSamples) - firstSound (*first, 0, 0, rangeSamples);
        ASSERT_LE (std::abs (shift), 64) << "the reopened export starts " << shift << " samples away from the first";
        if (shift != 0)
            std::cout << "the reopened export is " << shift
                      << " samples later than the first, the burst too; compared from the burst on" << std::endl;

        for (int channel = 0; channel < juce::jmin (first->getNumChannels(), second->getNumChannels()); ++channel)
        {
            int differences = 0, firstDifference = -1, lastDifference = -1;
            float largest = 0.0f;
            for (int i = juce::jmax (0, -shift); i < first->getNumSamples() - juce::jmax (0, shift); ++i)
            {
                const auto difference =
                    std::abs (first->getSample (channel, i) - second->getSample (channel, i + shift));
                if (!(difference == 0.0f))
                {
                    ++differences;
                    firstDifference = firstDifference < 0 ? i : firstDifference;
                    lastDifference = i;
                    largest = std::max (largest, difference);
                }
            }
            EXPECT_EQ (differences, 0) << "samples of channel " << channel << " differ between the two exports, from "
                                       << firstDifference << " to " << lastDifference << ", by up to " << largest;
        }
    }
};
} // namespace

TEST_P (RealArdour, EchoesTheBurstAndRestoresItsSession)
{
    for (int number = 1; number <= sessionRuns() && !HasFatalFailure(); ++number)
        runSession (number);
}

// A second track, "Key", feeds the plug-in's side chain, and Duck Key listens to it: the echo of the
// dry burst, which falls under the key's burst, comes out lowered, by the key's level; with the key
// track silent it comes out as loud as the dry burst (Dry/Wet 0.5), and until the key's burst
// begins the two exports are the same sample for sample.
TEST_P (RealArdour, DucksTheEchoUnderATrackInItsSideChain)
{
    if (!GetParam().isVst3())
        GTEST_SKIP() << "the LV2 has no side chain";

    const auto keyed = exportKeyedSession ("burst");
    const auto unkeyed = exportKeyedSession ("silent");
    ASSERT_TRUE (keyed.has_value() && unkeyed.has_value());
    ASSERT_EQ (keyed->getNumSamples(), unkeyed->getNumSamples());

    // Now and then Ardour puts the whole mix of an export a few samples later (16 in the runs seen),
    // the key's burst with it (both generators place their bursts by the processing cycle's
    // position): each export is measured from its own burst, and compared with the other so shifted.
    const auto burst = firstSound (*keyed, 0, 0, rangeSamples);
    const auto unkeyedBurst = firstSound (*unkeyed, 0, 0, rangeSamples);
    const auto shift = unkeyedBurst - burst;
    ASSERT_LE (std::abs (shift), 64) << "the silent-key export starts " << shift << " samples away";
    if (shift != 0)
        std::cout << "the silent-key export is " << shift << " samples later than the keyed one; compared so shifted"
                  << std::endl;
    ASSERT_LT (burst + echoDelay + burstLength, keyBurstEnd - 4096) << "the echo lies inside the key's burst";
    ASSERT_GT (burst + echoDelay, keyBurstStart + 4096);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const auto peak = [&] (const juce::AudioBuffer<float>& audio, int from, int length)
        { return audio.getMagnitude (channel, from, length); };

        const auto dry = peak (*unkeyed, unkeyedBurst, burstLength);
        const auto under = peak (*keyed, burst + echoDelay, burstLength);
        const auto without = peak (*unkeyed, unkeyedBurst + echoDelay, burstLength);
        std::cout << "channel " << channel << ": dry burst " << juce::Decibels::gainToDecibels (dry)
                  << " dBFS; its echo under the key's burst " << juce::Decibels::gainToDecibels (under)
                  << " dBFS, with the key silent " << juce::Decibels::gainToDecibels (without) << " dBFS ("
                  << juce::Decibels::gainToDecibels (under / without) << " dB)" << std::endl;

        EXPECT_NEAR (without, dry, dry * 0.05f) << "a silent key ducks nothing";
        // The key's square wave at 0.9 holds the follower at 0.9: the echo at 0.1 of its level.
        EXPECT_NEAR (under, without * 0.1f, without * 0.005f) << "lowered by 20 dB under the key's burst";

        int differences = 0;
        for (int i = juce::jmax (0, -shift); i < keyBurstStart - juce::jmax (0, shift); ++i)
            differences += keyed->getSample (channel, i) != unkeyed->getSample (channel, i + shift) ? 1 : 0;
        EXPECT_EQ (differences, 0) << "before the key's burst the key changes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, RealArdour, ::testing::ValuesIn (ardourFormats()),
                          [] (const auto& test) { return std::string (test.param.name); });
