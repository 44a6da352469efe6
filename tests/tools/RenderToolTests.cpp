#include "AudioFiles.h"
#include "RenderTool.h"
#include "ToolRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <sstream>

namespace
{
ToolRun runTool (const juce::StringArray& args)
{
    return runToolEntryPoint (runRenderTool, args);
}

// Blank lines are dropped, so the line counts in the tests cover printed lines with text in them.
juce::StringArray linesOf (const std::string& text)
{
    juce::StringArray lines;
    lines.addLines (juce::String (text));
    lines.removeEmptyStrings();
    return lines;
}

class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("kestrova-render-test", "");
        ASSERT_TRUE (folder.createDirectory());
        presets = folder.getChildFile ("presets");
        ASSERT_TRUE (presets.createDirectory());
    }

    void TearDown() override
    {
        // Clears read-only flags through the whole tree first, since on some platforms they stop
        // the deletion.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // A test signal: an impulse at the first sample, then silence.
    juce::File writeImpulse (const juce::String& name, int channels, double sampleRate = 48000.0, int length = 4800)
    {
        // The length is in samples and does not follow the rate: the default 4800 lasts 0.1 s at
        // 48000 Hz but 0.05 s at 96000 Hz.
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, 0, 0.5f);
        juce::String error;
        const auto target = file (name);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE (writeAudioFileAtomically (target, buffer, sampleRate, 24, error)) << error;
        return target;
    }

    // Runs with the test's own template folder, so the user's real folder is never read.
    ToolRun run (juce::StringArray args)
    {
        // args is a copy, so the lists in the case tables stay as written and can be printed in
        // traces.
        args.add ("--preset-folder");
        args.add (presets.getFullPathName());
        args.add ("--quiet");
        return runTool (args);
    }

    juce::File folder, presets;
};
} // namespace

TEST_F (RenderToolTest, ListingsArePlain)
{
    auto list = run ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.err;
    auto names = linesOf (list.out);
    ASSERT_EQ (names.size(), 65);
    EXPECT_EQ (names[0], "Amp Shop Reverb");
    EXPECT_EQ (names[64], "Yard Dance");

    // User templates follow the factory presets.
    presets.getChildFile ("Mine.xml")
        .replaceWithText ("<KestrovaPreset name=\"Mine\"><PARAM id=\"feedback\" value=\"0.25\"/></KestrovaPreset>");
    names = linesOf (run ({ "--list-presets" }).out);
    ASSERT_EQ (names.size(), 66);
    EXPECT_EQ (names[65], "Mine");

    const auto shown = linesOf (run ({ "--show-preset", "Default" }).out);
    ASSERT_EQ (shown.size(), 62);
    EXPECT_EQ (shown[0], "syncEnabled 1");
    EXPECT_EQ (shown[27], "duckKey 0");
    EXPECT_EQ (shown[29], "throwOn 0");
    EXPECT_EQ (shown[61], "tap8Pan 0");
    EXPECT_EQ (linesOf (run ({ "--show-preset", "Mine" }).out), juce::StringArray ({ "feedback 0.25" }));

    const auto params = linesOf (run ({ "--list-params" }).out);
    ASSERT_EQ (params.size(), 30);
    EXPECT_TRUE (params[1].startsWith ("delayTimeMs 1 2000 350 ms")) << params[1];
}

TEST_F (RenderToolTest, BadInputFailsClearlyAndWritesNothing)
{
    // text.wav serves four rows below: as unreadable audio, as a bad state, as a bad template and
    // as a file standing where a folder is needed.
    const auto input = writeImpulse ("in.wav", 2);
    const auto threeChannels = writeImpulse ("three.wav", 3);
    file ("text.wav").replaceWithText ("this is not audio");

    struct Case
    {
        juce::StringArray args;
        const char* outputName; // relative to the test folder; must not exist afterwards
        const char* messagePart;
    };
    const juce::String in = input.getFullPathName();
    const auto out = [this] (const char* name) { return file (name).getFullPathName(); };

    // Each row breaks one thing and leaves its other arguments usable, so the message can be tied
    // to that mistake. For example, tap9Level goes one past tap8, the last tap in Default's
    // listing.
    const Case cases[] = {
        { { file ("missing.wav").getFullPathName(), out ("a.wav") }, "a.wav", "not found" },
        { { file ("text.wav").getFullPathName(), out ("b.wav") }, "b.wav", "cannot read" },
        { { threeChannels.getFullPathName(), out ("c.wav") }, "c.wav", "3 channels" },
        { { in, out ("d.mp3") }, "d.mp3", "output format" },
        { { in, out ("e.flac"), "--bits", "32f" }, "e.flac", "float" },
        { { in, out ("f.wav"), "--preset", "Defualt" }, "f.wav", "did you mean \"Default\"" },
        { { in, out ("g.wav"), "--set", "feedbak=0.5" }, "g.wav", "unknown parameter" },
        { { in, out ("h.wav"), "--set", "feedback=loud" }, "h.wav", "not a number" },
        { { in, out ("i.wav"), "--set", "tap9Level=0.5" }, "i.wav", "unknown parameter" },
        { { in, out ("nofolder/j.wav") }, "nofolder/j.wav", "does not exist" },
        { { in, out ("text.wav/k.wav") }, "text.wav/k.wav", "does not exist" },
        { { in, out ("l.wav"), "--state", out ("text.wav") }, "l.wav", "not a saved" },
        { { in, out ("m.wav"), "--preset-file", out ("text.wav") }, "m.wav", "not a Kestrova template" },
        { { in, out ("n.wav"), "--bpm", "0" }, "n.wav", "--bpm" },
        { { in }, "", "INPUT and OUTPUT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = run (c.args);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_NE (result.err.find (c.messagePart), std::string::npos) << result.err;
        // The error must be a single line, with no usage text or progress output around it.
        EXPECT_EQ (linesOf (result.err).size(), 1) << result.err;
        // The last row has no output name. file ("") would be the test folder itself, which
        // exists, so the check below would fail.
        if (*c.outputName != 0)
        {
            EXPECT_FALSE (file (c.outputName).exists());
        }
    }

    // Rendering onto the input itself is refused and the input is left as it was.
    const auto before = input.getLastModificationTime();
    const auto size = input.getSize();
    EXPECT_NE (run ({ in, in }).exitCode, 0);
    EXPECT_EQ (input.getSize(), size);
    EXPECT_EQ (input.getLastModificationTime(), before);

    // No temporary files are left behind by any of the failures.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (RenderToolTest, SetsApplyAfterThePresetAndStateRoundTrips)
{
    const auto input = writeImpulse ("in.wav", 1);
    const auto stateA = file ("a.state");
    const auto stateB = file ("b.state");

    auto first = run ({ input.getFullPathName(), file ("a.wav").getFullPathName(), "--preset", "Default", "--set",
                        "delayTimeMs=777", "--set", "tap2Level=0.25", "--tail", "0.1", "--save-state",
                        stateA.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.err;

    juce::MemoryBlock block;
    ASSERT_TRUE (stateA.loadFileAsData (block));
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString();
    // The whole number 777 is stored as 777.0. 0.25 is exact in binary, so it comes back with no
    // extra digits.
    EXPECT_TRUE (text.contains ("id=\"delayTimeMs\" value=\"777.0\"")) << text;
    EXPECT_TRUE (text.contains ("id=\"tap2Level\" value=\"0.25\""));

    // A state given back yields the same state again.
    auto second = run ({ input.getFullPathName(), file ("b.wav").getFullPathName(), "--state", stateA.getFullPathName(),
                         "--tail", "0.1", "--save-state", stateB.getFullPathName() });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    juce::MemoryBlock blockB;
    ASSERT_TRUE (stateB.loadFileAsData (blockB));
    EXPECT_EQ (block, blockB);
}

TEST_F (RenderToolTest, KeepsChannelsRateAndRequestedTail)
{
    struct Case
    {
        int channels;
        double sampleRate;
        const char* outputName;
        const char* bits;
    };
    // The rows vary channels, rate, container and sample format together. None of the resulting
    // lengths is a multiple of the 333-sample block, so each render ends in a partial block.
    const Case cases[] = { { 1, 44100.0, "mono.wav", "16" },
                           { 2, 96000.0, "stereo.flac", "24" },
                           { 2, 48000.0, "float.wav", "32f" },
                           { 1, 48000.0, "mono.aiff", "24" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputName);
        const auto input = writeImpulse (juce::String ("in-") + c.outputName + ".wav", c.channels, c.sampleRate);
        const auto output = file (c.outputName);
        const auto result = run (
            { input.getFullPathName(), output.getFullPathName(), "--tail", "0.5", "--bits", c.bits, "--block", "333" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        juce::String error;
        const auto audio = readAudioFile (output, error);
        ASSERT_TRUE (audio.has_value()) << error;
        EXPECT_EQ (audio->buffer.getNumChannels(), c.channels);
        EXPECT_EQ (audio->sampleRate, c.sampleRate);
        // The input's 4800 samples plus half a second of tail: 4800 + 22050 = 26850 at 44100 Hz,
        // 4800 + 48000 = 52800 at 96000 Hz.
        EXPECT_EQ (audio->buffer.getNumSamples(), 4800 + (int)(0.5 * c.sampleRate));
    }
}

TEST_F (RenderToolTest, DemoRendersThroughTheRealExecutable)
{
    const auto output = file ("demo.wav");
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray{ KESTROVA_RENDER_EXE, "--demo", output.getFullPathName(),
                                                   "--preset-folder", presets.getFullPathName() }));
    // Read to the end before waiting: a child that fills its output pipe would block, and the wait
    // would run into its 60-second limit.
    const auto printed = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u) << printed;
    EXPECT_TRUE (printed.contains ("preset Default")) << printed;
    EXPECT_TRUE (printed.contains ("48000 Hz")) << printed;

    juce::String error;
    const auto audio = readAudioFile (output, error);
    ASSERT_TRUE (audio.has_value()) << error;
    EXPECT_EQ (audio->buffer.getNumChannels(), 2);
    // Takes the peak over both channels, so a silent file with the right format still fails.
    EXPECT_GT (audio->buffer.getMagnitude (0, audio->buffer.getNumSamples()), 0.05f);

    // A failing run through the executable exits non-zero.
    juce::ChildProcess failing;
    ASSERT_TRUE (failing.start (juce::StringArray{ KESTROVA_RENDER_EXE, "--demo", file ("x.mp3").getFullPathName() }));
    failing.readAllProcessOutput();
    ASSERT_TRUE (failing.waitForProcessToFinish (60000));
    EXPECT_NE (failing.getExitCode(), 0u);
    EXPECT_FALSE (file ("x.mp3").exists());
}

TEST_F (RenderToolTest, EchoLandsAtThePresetDelayAndSetsOverrideThePreset)
{
    // "Kingston Slapback" runs free at 90 ms with no taps; the reverb is switched off so the first
    // repeat stands alone.
    struct Case
    {
        const char* extraSet;
        int expectedSample;
    };
    // Delay times in samples at 48000 Hz: 0.090 * 48000 = 4320 and 0.200 * 48000 = 9600. The first
    // row merely repeats reverbOn=0, which leaves the preset's own delay in force.
    const Case cases[] = { { "reverbOn=0", 4320 }, { "delayTimeMs=200", 9600 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extraSet);
        // One second of input leaves room for the echo even with a tail of 0. Both cases use the
        // same two file names, so the second render must replace the first one's output.
        const auto input = writeImpulse ("impulse.wav", 1, 48000.0, 48000);
        const auto output = file ("echo.wav");
        const auto result = run ({ input.getFullPathName(), output.getFullPathName(), "--preset", "Kingston Slapback",
                                   "--set", "reverbOn=0", "--set", c.extraSet, "--bits", "32f", "--tail", "0" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        juce::String error;
        const auto audio = readAudioFile (output, error);
        ASSERT_TRUE (audio.has_value()) << error;
        const auto* samples = audio->buffer.getReadPointer (0);

        // Sample 0 is the impulse's own position, so the search starts after it. The strict
        // comparison keeps the earliest of equal peaks, and the limit of 20000 lies beyond both
        // expected positions and inside the 48000 samples.
        int loudest = 1;
        for (int i = 1; i < 20000; ++i)
            if (std::abs (samples[i]) > std::abs (samples[loudest]))
                loudest = i;
        EXPECT_EQ (loudest, c.expectedSample);
        // The 1.0e-6 limit is about -120 dB, far below one 16-bit step (about 3.1e-5), hence the
        // 32f output. ASSERT stops at the first sound found instead of reporting thousands of
        // samples.
        for (int i = 1; i < c.expectedSample; ++i)
            ASSERT_LT (std::abs (samples[i]), 1.0e-6f) << "sound before the first repeat at " << i;
    }
}
