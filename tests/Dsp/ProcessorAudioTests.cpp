// The engine as the host drives it: through the processor's parameters, tap set and play head.
#include "Core/ParameterIDs.h"
#include "Dsp/EngineRig.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A play head whose tempo a test can change between blocks, or withhold, while the processor keeps
// the same pointer.
struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty optional stands for a host that gives no position at all, which is not the same
        // as a position with a tempo in it.
        if (!reports)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    bool reports = true;
    double bpm = 120.0;
};

// Fully wet main echo only.
void makeEchoOnly (KestrovaAudioProcessor& p)
{
    setParameter (p, ParamIDs::dryWet, 1.0f);
    // Without feedback an impulse gives a single echo, so the highest sample of the output marks
    // the delay time.
    setParameter (p, ParamIDs::feedback, 0.0f);
    setParameter (p, ParamIDs::reverbOn, 0.0f);
    setParameter (p, ParamIDs::toneOn, 0.0f);
    setParameter (p, ParamIDs::delayTimeMode, 2.0f);
    // Taps are set by name through the tap set, not as parameters, and their names count from 1:
    // "tap1Enabled" is the first.
    for (int tap = 1; tap <= numTaps; ++tap)
        p.setTapValue ("tap" + juce::String (tap) + "Enabled", 0.0f);
}

// Takes the buffer by value, so the caller's input stays as it was and the processed copy comes
// back. The last block is shorter when the length does not divide evenly: 30000 samples in blocks
// of 512 give 58 full blocks and one of 304. An empty buffer never reaches processBlock, as the
// loop does not run.
juce::AudioBuffer<float> process (KestrovaAudioProcessor& p, juce::AudioBuffer<float> buffer, int blockSize = 512)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // This constructor only refers to the samples from start onwards, so processBlock writes
        // its result straight into buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (blockSize, buffer.getNumSamples() - start));
        p.processBlock (block, midi);
    }
    return buffer;
}
} // namespace

TEST (ProcessorAudio, TempoFromThePlayHeadSetsTheSyncedEcho)
{
    KestrovaAudioProcessor p;
    FixedTempo tempo;
    p.setPlayHead (&tempo);
    makeEchoOnly (p);
    setParameter (p, ParamIDs::noteDivision, 5.0f); // 1/8D
    p.prepareToPlay (48000.0, 512);

    // This is not yet the synced time: 1/8D at 120 BPM would be 500 ms x 0.75 = 375 ms. The value
    // is worked out when a block runs, not in prepareToPlay.
    EXPECT_EQ (p.getMeters().currentDelayMs.load(), 500.0f) << "unchanged until the first block";

    // At 90 BPM a quarter lasts 666.7 ms and a dotted eighth three quarters of that, 500 ms, or
    // 24000 samples at 48 kHz.
    tempo.bpm = 90.0;
    const auto out = process (p, makeImpulse (2, 30000, 1000));
    EXPECT_FLOAT_EQ (p.getMeters().currentDelayMs.load(), 500.0f);
    EXPECT_EQ (peakIndex (out, 1), 1000 + 24000);

    // Without a tempo report the last one stays; 120 BPM before any.
    tempo.reports = false;
    process (p, makeSilence (2, 512));
    // Falling back to 120 BPM would show 375 ms here, so 500 ms proves that the 90 BPM were kept.
    EXPECT_FLOAT_EQ (p.getMeters().currentDelayMs.load(), 500.0f);

    KestrovaAudioProcessor fresh;
    fresh.prepareToPlay (44100.0, 512);
    process (fresh, makeSilence (2, 512));
    // No play head was ever set on this processor, and its division and sync switch are at their
    // defaults.
    EXPECT_FLOAT_EQ (fresh.getMeters().currentDelayMs.load(), 250.0f) << "1/8 at 120 BPM";
}

TEST (ProcessorAudio, MonoLayoutProcessesOneChannel)
{
    KestrovaAudioProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    makeEchoOnly (p);
    setParameter (p, ParamIDs::pingPong, 1.0f);
    setParameter (p, ParamIDs::feedback, 0.5f);
    p.setTapValue ("tap1Enabled", 1.0f);
    p.setTapValue ("tap1TimeMs", 100.0f);
    p.setTapValue ("tap1Level", 0.5f);
    p.setTapValue ("tap1Pan", 1.0f);
    p.prepareToPlay (44100.0, 256);

    const auto out = process (p, makeImpulse (1, 30000, 100), 256);
    EXPECT_EQ (out.getSample (0, 100 + 4410 - 1), 0.5f) << "a tap has gain 1 whatever its pan";
    EXPECT_EQ (out.getSample (0, 100 + 11025), 1.0f);
    EXPECT_EQ (out.getSample (0, 100 + 22050), 0.5f) << "the repeat stays on the one channel";
}

TEST (ProcessorAudio, PreparingAgainClearsTheAudioAndTheTapMeters)
{
    KestrovaAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    process (p, makeNoise (2, 44100, 1.0f, 1));
    // The meter has to have moved first, or finding it at zero after the next prepare would prove
    // nothing.
    EXPECT_GT (p.getMeters().tapMeters[0].load(), 0.0f);

    // Two calls in a row, with no audio between them, must leave the same cleared state as one.
    p.prepareToPlay (48000.0, 1024);
    p.prepareToPlay (48000.0, 1024);
    for (const auto& meter : p.getMeters().tapMeters)
        EXPECT_EQ (meter.load(), 0.0f);

    const auto out = process (p, makeSilence (2, 96000), 1024);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f) << "no echo and no reverb tail survives";
}

TEST (ProcessorAudio, ChangesAfterBlocksWithoutAnyAndANewRateAreHeard)
{
    // Settings are worked out again only when something moved: a parameter, or the sample rate.
    KestrovaAudioProcessor p;
    makeEchoOnly (p);
    setParameter (p, ParamIDs::syncEnabled, 0.0f);
    setParameter (p, ParamIDs::delayTimeMs, 100.0f);
    p.prepareToPlay (48000.0, 64);
    // 750 blocks during which no setting moves, so the next change meets a processor that has long
    // had nothing to work out.
    process (p, makeSilence (2, 48000), 64);

    setParameter (p, ParamIDs::delayTimeMs, 250.0f);
    auto out = process (p, makeImpulse (2, 20000, 100), 64);
    EXPECT_EQ (peakIndex (out, 1), 100 + 12000) << "a change after many blocks without one";

    p.prepareToPlay (96000.0, 64);
    out = process (p, makeImpulse (2, 40000, 100), 64);
    // 250 ms are 12000 samples at 48 kHz and 24000 at 96 kHz. Settings kept from the old rate
    // would put the echo at 12100.
    EXPECT_EQ (peakIndex (out, 1), 100 + 24000) << "the same time at a new rate, with no parameter moving";
}

TEST (ProcessorAudio, ZeroLengthAndOverlongBlocks)
{
    KestrovaAudioProcessor p;
    p.prepareToPlay (44100.0, 64);
    process (p, makeNoise (2, 20000, 1.0f, 2), 64);
    const auto meterBefore = p.getMeters().tapMeters[0].load();

    // An empty block still reads the parameters, and leaves the meters where they were.
    setParameter (p, ParamIDs::noteDivision, 6.0f);
    // The process helper skips empty buffers, so this block goes to processBlock directly.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getMeters().tapMeters[0].load(), meterBefore);
    // Division 6 is a quarter, 500 ms at 120 BPM; the noise before ran with the default eighth,
    // 250 ms, so the empty block did bring the change in.
    EXPECT_FLOAT_EQ (p.getMeters().currentDelayMs.load(), 500.0f);

    // A block longer than prepared for is processed in full.
    const auto out = process (p, makeNoise (2, 10000, 1.0f, 3), 10000);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, 9000, 1000), 0.0f);
}

TEST (ProcessorAudio, NonFiniteInputAndParametersDoNotPoisonTheEcho)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    KestrovaAudioProcessor p;
    setParameter (p, ParamIDs::characterOn, 1.0f);
    setParameter (p, ParamIDs::duckAmount, 0.5f);
    p.prepareToPlay (44100.0, 512);

    auto input = makeNoise (2, 44100, 0.5f, 4);
    // A NaN survives every addition and multiplication, so a single one written into the delay
    // line would return with each repeat and spread from there.
    input.setSample (0, 100, nan);
    input.setSample (1, 200, inf);
    input.setSample (0, 300, -inf);
    auto out = process (p, input);
    EXPECT_TRUE (allFinite (out));

    // Values no parameter can normally take, as a damaged state could leave them: set through the
    // parameters, as a restore sets them, so that the processor hears of them.
    for (const auto* id : { ParamIDs::feedback, ParamIDs::outputGainDb, ParamIDs::delayTimeMs, ParamIDs::toneHz })
    {
        setParameter (p, id, nan);
        // Makes sure the NaN really reached the raw value; had it been replaced on the way, the
        // rest of the test would check ordinary settings.
        ASSERT_TRUE (std::isnan (p.getValueTreeState().getRawParameterValue (id)->load())) << id;
    }
    p.setTapValue ("tap1TimeMs", inf);
    p.setTapValue ("tap2Level", nan);

    out = process (p, makeNoise (2, 88200, 0.5f, 5));
    EXPECT_TRUE (allFinite (out));
    // Looks at the second of the two seconds: the output must still carry sound, not merely be
    // finite because it fell silent.
    EXPECT_GT (out.getMagnitude (0, 44100, 44100), 0.01f);
    // Comparisons with a NaN are false, so this pair of limits also fails if the meter itself is
    // not a number.
    EXPECT_GE (p.getMeters().wetMeter.load(), 0.0f);
    EXPECT_LE (p.getMeters().wetMeter.load(), 1.0f);
}

// The side chain as a host feeds it: its channels follow the main ones in the block. With Duck Key on,
// the echo is lowered under the key's burst and not by the input; with no key fed nothing is ducked;
// the key itself never reaches the output.
TEST (ProcessorAudio, TheKeyBusSteersTheDuckerAndIsNeverHeard)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set main, key;
        bool listensToKey;
        float beforeBurst, underBurst; // the echo's level, the input's being 1
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true, 1.0f, 0.05f }, { Set::stereo(), Set::mono(), true, 1.0f, 0.05f },
        { Set::mono(), Set::stereo(), true, 1.0f, 0.05f },   { Set::stereo(), Set::disabled(), true, 1.0f, 1.0f },
        { Set::mono(), Set::disabled(), true, 1.0f, 1.0f },  { Set::stereo(), Set::stereo(), false, 0.05f, 0.05f },
        { Set::mono(), Set::mono(), false, 0.05f, 0.05f },
    };
    constexpr int delay = 4410, burstStart = 8820, burstEnd = 13230, length = 17640;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.main.getDescription() + ", key " + c.key.getDescription() +
                      (c.listensToKey ? ", Key" : ", Input"));
        KestrovaAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.main, c.key);
        layout.outputBuses.add (c.main);
        ASSERT_TRUE (p.setBusesLayout (layout));
        EXPECT_EQ (p.getMeters().keyFed.load(), !c.key.isDisabled());

        makeEchoOnly (p);
        setParameter (p, ParamIDs::syncEnabled, 0.0f);
        setParameter (p, ParamIDs::delayTimeMs, 100.0f);
        setParameter (p, ParamIDs::characterOn, 1.0f);
        setParameter (p, ParamIDs::wowFlutterAmount, 0.0f);
        setParameter (p, ParamIDs::duckAmount, 1.0f);
        setParameter (p, ParamIDs::duckKey, c.listensToKey ? 1.0f : 0.0f);
        p.prepareToPlay (44100.0, 512);

        // The input at full scale throughout; the key's last channel bursts under the echo, and its
        // other one carries a faint signal before the echo, where any of it would be heard alone.
        const auto numMain = c.main.size(), numKey = c.key.size();
        juce::AudioBuffer<float> buffer (numMain + numKey, length);
        buffer.clear();
        for (int ch = 0; ch < numMain; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, length);
        for (int k = burstStart; k < burstEnd && numKey > 0; ++k)
            buffer.setSample (numMain + numKey - 1, k, 1.0f);
        if (numKey == 2)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (numMain), 1.0e-7f, delay);

        const auto out = process (p, buffer);
        for (int ch = 0; ch < numMain; ++ch)
        {
            EXPECT_EQ (out.getSample (ch, delay - 1), 0.0f) << "nothing before the echo: the key is not heard";
            EXPECT_NEAR (out.getSample (ch, burstStart - 1), c.beforeBurst, 1.0e-6f);
            EXPECT_NEAR (out.getSample (ch, burstEnd - 1), c.underBurst, 1.0e-6f);
        }
    }
}
