// The distribution's LV2 host (jalv) runs the built bundle on a private JACK server while a small
// JACK client of ours plays tone bursts into its audio inputs and MIDI into its MIDI input, and
// records what comes out: a controller map in the restored state binds CC 21 on channel 1 to
// "Feedback" and note 60 on channel 1, momentary, to "Throw", with "Echo Send" at 0. The recording
// must show that the dry input does not reach the echo, that a burst played while the note is held
// comes back one delay time later, and that the controller sets how much of it repeats. Beside it,
// the bundle's own description of that MIDI input.
//
// The host run needs a display for the host's window: ctest runs it under xvfb-run.

#include "HostState.h"
#include "HostedPlugin.h"
#include "Jalv.h"
#include "PluginStateBlock.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
constexpr int sampleRate = 48000;
constexpr double delayMs = 300.0;
constexpr int delaySamples = 14400;
constexpr int burstLength = sampleRate / 50;
constexpr double burstHz = 1000.0;
constexpr double burstAmplitude = 0.5;
constexpr int feedbackCc = 21;
constexpr int throwNote = 60;
constexpr int feedbackRideValue = 64;
// A sample louder than this starts a burst or an echo; both start at the tone's peak, which the
// plug-in's even dry/wet mix halves (0.25).
constexpr float onsetThreshold = 0.05f;

// The run, in frames from its first: a burst with the send shut; the controller at 0 and a burst
// thrown; the controller at 64 and another burst thrown. Each is well clear of the others' echoes.
constexpr int shutBurst = 9600;
constexpr int firstRide = 38400;
constexpr int firstThrowStart = 48000;
constexpr int firstBurst = 50400;
constexpr int firstThrowEnd = 55200;
constexpr int secondRide = 91200;
constexpr int secondThrowStart = 96000;
constexpr int secondBurst = 98400;
constexpr int secondThrowEnd = 103200;
constexpr int runLength = 150000;

const juce::File playerProgram (KESTROVA_JACK_MIDI_PLAYER);

// The settings the run uses (the rest stay at their defaults): a plain 300 ms echo with a linear
// loop (no tone section, no character, no reverb), half dry and half wet, nothing sent into the
// lines until the throw opens them.
const std::pair<const char*, double> settings[] = {
    { "syncEnabled", 0.0 }, { "delayTimeMs", delayMs }, { "toneOn", 0.0 }, { "characterOn", 0.0 },
    { "reverbOn", 0.0 },    { "pingPong", 0.0 },        { "dryWet", 0.5 }, { "echoSend", 0.0 },
    { "throwOn", 0.0 },     { "feedback", 0.5 },
};

double decibels (double level)
{
    return 20.0 * std::log10 (std::max (level, 1.0e-12));
}

// A level for the log: in dB against a reference, or digital silence.
juce::String against (double level, double reference)
{
    return level == 0.0 ? juce::String ("digital silence")
                        : juce::String (decibels (level) - decibels (reference), 2) + " dB";
}

// The restored state: the template's block with the settings above, every extra tap off, and the
// controller map.
juce::MemoryBlock runState (const juce::MemoryBlock& templateBlock)
{
    auto document = juce::AudioProcessor::getXmlFromBinary (templateBlock.getData(), (int)templateBlock.getSize());
    if (document == nullptr)
        return {};

    for (const auto& [id, value] : settings)
        if (auto* param = document->getChildByAttribute ("id", id))
            param->setAttribute ("value", value);
    if (auto* taps = document->getChildByName ("TapStates"))
        for (auto* tap : taps->getChildWithTagNameIterator ("PARAM"))
            if (tap->getStringAttribute ("id").endsWith ("Enabled"))
                tap->setAttribute ("value", 0.0);

    document->deleteAllChildElementsWithTagName ("MidiMap");
    auto* map = document->createNewChildElement ("MidiMap");
    const auto bind = [map] (const char* parameter, const char* kind, int number, const char* mode)
    {
        auto* binding = map->createNewChildElement ("Binding");
        binding->setAttribute ("parameter", parameter);
        binding->setAttribute ("kind", kind);
        binding->setAttribute ("number", number);
        binding->setAttribute ("channel", 1);
        binding->setAttribute ("mode", mode);
    };
    bind ("feedback", "cc", feedbackCc, "toggle");
    bind ("throwOn", "note", throwNote, "momentary");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    return block;
}

juce::String playerScript (const juce::String& host)
{
    juce::StringArray lines{
        "midi-to " + host + ":in",
        "audio-to " + host + ":audio_in_1 " + host + ":audio_in_2",
        "record " + host + ":audio_out_1 " + host + ":audio_out_2",
        "length " + juce::String (runLength),
    };
    const auto tone = [&] (int at)
    { lines.add ("tone " + juce::String (at) + " " + juce::String (burstLength) + " 1000 0.5"); };
    const auto event = [&] (const char* kind, int at, int number, int value)
    {
        lines.add (juce::String (kind) + " " + juce::String (at) + " 1 " + juce::String (number) + " " +
                   juce::String (value));
    };

    tone (shutBurst);
    event ("cc", firstRide, feedbackCc, 0);
    event ("note-on", firstThrowStart, throwNote, 100);
    tone (firstBurst);
    event ("note-off", firstThrowEnd, throwNote, 0);
    event ("cc", secondRide, feedbackCc, feedbackRideValue);
    event ("note-on", secondThrowStart, throwNote, 100);
    tone (secondBurst);
    event ("note-off", secondThrowEnd, throwNote, 0);
    return lines.joinIntoString ("\n") + "\n";
}

// The host with its generic controls, its output read as it comes so that it never blocks on a
// full pipe; it is ended when the object goes.
class JalvProcess
{
public:
    JalvProcess (const juce::String& jackName, const juce::File& stateFolder)
    {
        // Line-buffered, so that every value the host printed is read as soon as it printed it.
        started = host.start (juce::StringArray{ "/usr/bin/stdbuf", "-oL", Jalv::hostProgram.getFullPathName(),
                                                 "--generic-ui", "--dump", "--jack-name", jackName, "--exact-jack-name",
                                                 "--load", stateFolder.getFullPathName(), KESTROVA_LV2_URI });
        if (started)
            reader = std::thread (
                [this]
                {
                    char buffer[4096];
                    for (;;)
                    {
                        const auto read = host.readProcessOutput (buffer, sizeof (buffer));
                        if (read <= 0)
                            break;
                        const std::scoped_lock lock (mutex);
                        text += juce::String::fromUTF8 (buffer, read);
                    }
                });
    }

    ~JalvProcess()
    {
        host.kill();
        if (reader.joinable())
            reader.join();
    }

    juce::String output() const
    {
        const std::scoped_lock lock (mutex);
        return text;
    }

    bool isRunning() const { return host.isRunning(); }

    // Waits until the plug-in has told the host the given values, or the time is up.
    bool waitForValues (const Jalv::Values& expected, int milliseconds) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const auto sent = Jalv::valuesSent (output());
            bool all = true;
            for (const auto& [id, value] : expected)
                all = all && sent.count (id) != 0 && std::abs (sent.at (id) - value) < 1.0e-6;
            if (all)
                return true;
            if (!isRunning())
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return false;
    }

    bool started = false;

private:
    mutable juce::ChildProcess host;
    std::thread reader;
    mutable std::mutex mutex;
    juce::String text;
};

struct Attempt
{
    bool infrastructureHiccup = false; // the server, the host or a dropped cycle: worth another run
    juce::String failure;              // what went wrong, when nothing was recorded
    juce::AudioBuffer<float> recording;
    juce::String hostOutput;
};

Attempt runOnce (const juce::File& stateFolder, const juce::File& scratch, int attemptNumber)
{
    Attempt attempt;
    const auto name = "kestrova-jalv-" + juce::String (attemptNumber);
    JalvProcess jalv (name, stateFolder);
    if (!jalv.started)
    {
        attempt.failure = "could not start " + Jalv::hostProgram.getFullPathName();
        return attempt;
    }

    // The run starts once the restored state is in: the host has been told the send is shut.
    const bool restored = jalv.waitForValues ({ { "echoSend", 0.0 }, { "delayTimeMs", delayMs } }, 20000);
    if (!restored)
    {
        attempt.hostOutput = jalv.output();
        attempt.infrastructureHiccup = Jalv::couldNotReachServer (attempt.hostOutput);
        attempt.failure = "the host never showed the restored state";
        return attempt;
    }

    const auto script = scratch.getChildFile ("run.txt");
    const auto wav = scratch.getChildFile ("run.wav");
    script.replaceWithText (playerScript (name));
    wav.deleteFile();

    juce::ChildProcess player;
    if (!player.start (
            juce::StringArray{ playerProgram.getFullPathName(), script.getFullPathName(), wav.getFullPathName() }))
    {
        attempt.failure = "could not start " + playerProgram.getFullPathName();
        return attempt;
    }
    const auto playerOutput = player.readAllProcessOutput();
    const auto exitCode = player.getExitCode();

    // What the host saw of the moves reaches it on the plug-in's message thread, a little after
    // the audio.
    jalv.waitForValues ({ { "feedback", 0.655 }, { "throwOn", 0.0 } }, 2000);
    attempt.hostOutput = jalv.output();

    if (exitCode != 0)
    {
        // 2: no server or the host's ports never appeared; 3: the server dropped a cycle.
        attempt.infrastructureHiccup = exitCode == 2 || exitCode == 3;
        attempt.failure = "the player exited with " + juce::String ((int)exitCode) + ": " + playerOutput;
        return attempt;
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples != runLength || reader->numChannels != 2)
    {
        attempt.failure = "the recording cannot be read";
        return attempt;
    }
    attempt.recording.setSize (2, runLength);
    reader->read (&attempt.recording, 0, runLength, 0, true, true);
    return attempt;
}

// Where a sound starts in the recording: the first sample of either channel above the threshold,
// looked for from `from` on for `span` samples, or -1.
int onset (const juce::AudioBuffer<float>& recording, int from, int span)
{
    for (int i = std::max (0, from); i < std::min (recording.getNumSamples(), from + span); ++i)
        for (int c = 0; c < recording.getNumChannels(); ++c)
            if (std::abs (recording.getSample (c, i)) > onsetThreshold)
                return i;
    return -1;
}

// The RMS level of a burst's length from `start`, both channels together.
double levelAt (const juce::AudioBuffer<float>& recording, int start)
{
    double sum = 0.0;
    int count = 0;
    for (int c = 0; c < recording.getNumChannels(); ++c)
        for (int i = std::max (0, start); i < std::min (recording.getNumSamples(), start + burstLength); ++i, ++count)
            sum += (double)recording.getSample (c, i) * recording.getSample (c, i);
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

class RealLv2Midi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (Jalv::hostProgram.existsAsFile())
            << "the LV2 host jalv is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (Jalv::jackServerProgram.existsAsFile())
            << "the JACK server is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (playerProgram.existsAsFile()) << playerProgram.getFullPathName() << " was not built";
        ASSERT_TRUE (jack.started) << "the private JACK server did not start";

        // The framework's LV2 hosting (which also points the host's plug-in search at the built
        // bundle) gives the state the run's state is made from.
        HostedPlugin plugin (hostFormats()[1]);
        ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
        juce::MemoryBlock hostState;
        plugin.instance->getStateInformation (hostState);
        const auto block = HostState::unwrap (hostFormats()[1], hostState);
        ASSERT_TRUE (block.has_value());
        state = runState (*block);
        ASSERT_GT (state.getSize(), 0u);
    }

    PrivateJackServer jack;
    juce::MemoryBlock state;
    juce::TemporaryFile scratch;
};
} // namespace

TEST (Lv2Bundle, ItsControlInputTakesMidi)
{
    // The bundle tells hosts that its control input (the atom port "in", which also carries the
    // host's patch messages) takes MIDI events: that is what makes a host such as jalv give it a
    // MIDI port. The port's description is the bracketed block around its symbol.
    const auto turtle = juce::File (KESTROVA_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    const auto symbol = turtle.indexOf ("lv2:symbol \"in\"");
    ASSERT_GE (symbol, 0) << "no port \"in\"";
    const auto start = turtle.substring (0, symbol).lastIndexOf ("[");
    const auto end = turtle.indexOf (symbol, "]");
    ASSERT_GE (start, 0);
    const auto port = turtle.substring (start, end);
    EXPECT_TRUE (port.contains ("lv2:InputPort")) << port;
    EXPECT_TRUE (port.contains ("atom:AtomPort")) << port;
    EXPECT_TRUE (port.contains ("atom:bufferType atom:Sequence")) << port;
    EXPECT_TRUE (port.contains ("midi:MidiEvent")) << port;
}

TEST_F (RealLv2Midi, NoteThrowsTheBurstAndControllerRidesTheFeedback)
{
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto stateFolder = folder.getChildFile ("state");
    ASSERT_TRUE (Jalv::writeStateFolder (stateFolder, state));

    // Another run only when the server, the host or a dropped cycle stood in the way; a recording
    // that was made is judged as it is.
    Attempt attempt;
    for (int number = 1; number <= 3; ++number)
    {
        attempt = runOnce (stateFolder, folder, number);
        if (!attempt.infrastructureHiccup)
            break;
        std::cout << "attempt " << number << " hit a hiccup: " << attempt.failure << "\n";
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }
    ASSERT_EQ (attempt.failure, "") << attempt.hostOutput.substring (0, 3000);
    const auto& recording = attempt.recording;

    // Each burst's dry copy, found near where it was played (JACK runs the player, the host and
    // the recorder in one cycle, so it should be exactly there).
    struct Burst
    {
        const char* what;
        int played;
        int found = -1;
        double level = 0.0;
    };
    Burst bursts[] = { { "shut send", shutBurst }, { "throw, CC 0", firstBurst }, { "throw, CC 64", secondBurst } };
    for (auto& burst : bursts)
    {
        burst.found = onset (recording, burst.played - 64, 1024);
        ASSERT_GE (burst.found, 0) << "the " << burst.what << " burst is not in the recording";
        burst.level = levelAt (recording, burst.found);
        std::cout << burst.what << ": dry burst at " << burst.found << " (played at " << burst.played << "), "
                  << juce::String (decibels (burst.level), 2) << " dBFS\n";
    }

    // (a) The send is shut: nothing of the first burst comes back.
    const auto shutEcho = levelAt (recording, bursts[0].found + delaySamples);
    std::cout << "shut send: echo " << against (shutEcho, bursts[0].level) << " against the dry burst\n";
    EXPECT_LT (decibels (shutEcho), decibels (bursts[0].level) - 80.0);

    // (b) The held note throws the burst: it comes back one delay time later, as loud as the dry
    // copy (the mix is even and the line takes the thrown input at unity gain).
    const auto firstEcho = onset (recording, bursts[1].found + burstLength, 2 * delaySamples);
    ASSERT_GE (firstEcho, 0) << "the thrown burst never came back";
    const auto delayFound = firstEcho - bursts[1].found;
    const auto echoLevel = levelAt (recording, firstEcho);
    std::cout << "throw, CC 0: echo after " << delayFound << " samples ("
              << juce::String (1000.0 * delayFound / sampleRate, 2) << " ms), " << against (echoLevel, bursts[1].level)
              << " against the dry burst\n";
    EXPECT_NEAR (delayFound, delaySamples, 2);
    EXPECT_NEAR (decibels (echoLevel), decibels (bursts[1].level), 0.5);

    // (c) With CC 21 at 0 (Feedback 0) it comes back once.
    const auto firstRepeat = levelAt (recording, firstEcho + delayFound);
    std::cout << "throw, CC 0: second repeat " << against (firstRepeat, echoLevel) << " against the echo\n";
    EXPECT_LT (decibels (firstRepeat), decibels (echoLevel) - 80.0);

    // With CC 21 at 64, Feedback is 1.3 * 64 / 127 on its 0.001 steps, and each repeat is that
    // much of the one before (the loop is linear with the tone section off).
    const auto expectedFeedback = std::round (1.3 * feedbackRideValue / 127.0 * 1000.0) / 1000.0;
    double repeats[3];
    for (int k = 0; k < 3; ++k)
        repeats[k] = levelAt (recording, bursts[2].found + (k + 1) * delayFound);
    for (int k = 1; k < 3; ++k)
    {
        const auto ratio = repeats[k] / repeats[k - 1];
        std::cout << "throw, CC 64: repeat " << k + 1 << " is " << juce::String (ratio, 4) << " of repeat " << k << " ("
                  << juce::String (decibels (ratio), 2) << " dB; Feedback " << expectedFeedback << ")\n";
        EXPECT_NEAR (ratio, expectedFeedback, 0.01) << "repeat " << k + 1;
    }
    std::cout << "throw, CC 64: echo " << against (repeats[0], bursts[2].level) << " against the dry burst\n";
    EXPECT_NEAR (decibels (repeats[0]), decibels (bursts[2].level), 0.5);

    // The host saw the moves too, as a user would in its controls: Feedback where the controller
    // left it, and Throw off again once the note was released.
    const auto sent = Jalv::valuesSent (attempt.hostOutput);
    ASSERT_EQ (sent.count ("feedback"), 1u);
    EXPECT_NEAR (sent.at ("feedback"), expectedFeedback, 1.0e-6);
    ASSERT_EQ (sent.count ("throwOn"), 1u);
    EXPECT_EQ (sent.at ("throwOn"), 0.0);
}
