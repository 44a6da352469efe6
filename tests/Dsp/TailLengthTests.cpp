#include "Dsp/EngineRig.h"
#include "Dsp/TailLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double infinite = std::numeric_limits<double>::infinity();

// The time from a short low burst at the start of the input to the last output sample within 60 dB
// of the output's peak. The burst lies in the tone filter's pass band, so the filter does not lower
// its peak, and it is quiet enough for the drive to work in its nearly straight middle, where the
// loop falls slowest.
double measuredTailSeconds (const EngineSettings& settings, const TapSettingsSet& taps, double seconds)
{
    constexpr double fs = 48000.0;
    EngineRig rig (fs, 2, 512);
    rig.settle (settings, taps);

    auto input = makeSilence (2, (int)(seconds * fs));
    const int burstLength = (int)(0.02 * fs);
    for (int i = 0; i < burstLength; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / burstLength);
        const auto value = (float)(0.05 * window * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / fs));
        input.setSample (0, i, value);
        input.setSample (1, i, value);
    }
    const auto out = rig.run (input, settings, taps);

    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, out.getMagnitude (ch, 0, out.getNumSamples()));

    int last = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (ch, i)) >= peak * 1.0e-3f)
                last = std::max (last, i);
    return last / fs;
}
} // namespace

// Loops that hold or grow never end; others fall by 60 dB in delay / -log10 (gain) * 3 trips.
TEST (TailLength, FollowsTheLoopTheTapsAndTheReverb)
{
    struct Case
    {
        const char* what;
        float delayMs, feedback, drive;
        bool freeze, reverbOn, springMode;
        float lastTapMs;
        double expected;
    };
    const Case cases[] = {
        { "one echo", 500.0f, 0.0f, 0.0f, false, false, false, 0.0f, 0.5 },
        { "a tap after the echo", 500.0f, 0.0f, 0.0f, false, false, false, 1500.0f, 1.5 },
        { "half feedback", 250.0f, 0.5f, 0.0f, false, false, false, 0.0f, 0.25 + 0.25 * 3.0 / std::log10 (2.0) },
        { "90 % at 2 s", 2000.0f, 0.9f, 0.0f, false, false, false, 0.0f, 2.0 + 2.0 * 3.0 / -std::log10 (0.9) },
        { "slower than the cap", 2000.0f, 0.99f, 0.0f, false, false, false, 0.0f, TailLength::maxTailSeconds },
        { "freeze", 500.0f, 0.0f, 0.0f, true, false, false, 0.0f, infinite },
        { "feedback of 100 %", 500.0f, 1.0f, 0.0f, false, false, false, 0.0f, infinite },
        { "feedback of 130 %", 500.0f, 1.3f, 1.0f, false, false, false, 0.0f, infinite },
        // The drive's slope at zero is 5 at full drive: 25 % feedback grows into a held tone. The
        // drive acts only with the tone section on.
        { "full drive", 500.0f, 0.25f, 1.0f, false, false, false, 0.0f, infinite },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = echoOnlySettings (c.delayMs);
        s.feedback = c.feedback;
        s.drive = c.drive;
        s.toneOn = c.drive > 0.0f;
        s.characterOn = c.freeze;
        s.freeze = c.freeze;
        s.reverbOn = c.reverbOn;
        auto taps = noTaps();
        if (c.lastTapMs > 0.0f)
            taps[3] = { true, c.lastTapMs, 0.5f, 0.0f };

        const auto tail = TailLength::seconds (s, taps);
        if (std::isinf (c.expected))
            EXPECT_TRUE (std::isinf (tail)) << tail;
        else
            EXPECT_NEAR (tail, c.expected, 1.0e-3);
    }
}

// The reported tail against the engine's own output: it covers the whole audible trail, and does not
// overstate it by much (the bound leaves out the tone filter's and the reverb damping's losses).
TEST (TailLength, CoversWhatTheEngineSounds)
{
    struct Case
    {
        const char* what;
        float delayMs, feedback, drive;
        bool toneOn, reverbOn, springMode;
        float lastTapMs;
    };
    const Case cases[] = {
        { "feedback 0.6", 200.0f, 0.6f, 0.0f, false, false, false, 0.0f },
        { "feedback 0.8, drive without the tone section", 150.0f, 0.8f, 0.5f, false, false, false, 0.0f },
        { "feedback 0.6, drive with the tone section", 150.0f, 0.6f, 0.5f, true, false, false, 0.0f },
        { "a late tap", 100.0f, 0.3f, 0.0f, false, false, false, 900.0f },
        { "room reverb", 100.0f, 0.5f, 0.0f, false, true, false, 0.0f },
        { "spring reverb", 100.0f, 0.5f, 0.0f, false, true, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = echoOnlySettings (c.delayMs);
        s.feedback = c.feedback;
        s.drive = c.drive;
        s.toneOn = c.toneOn;
        s.toneHz = 8000.0f;
        s.reverbOn = c.reverbOn;
        s.springMode = c.springMode;
        s.reverbSize = 0.8f;
        s.reverbDamp = 0.0f;
        s.reverbMix = 1.0f;
        s.springMix = 1.0f;
        auto taps = noTaps();
        if (c.lastTapMs > 0.0f)
            taps[0] = { true, c.lastTapMs, 1.0f, 0.0f };

        const auto reported = TailLength::seconds (s, taps);
        const auto measured = measuredTailSeconds (s, taps, reported + 1.0);
        EXPECT_GE (reported, measured);
        EXPECT_LE (reported, measured * 1.5 + 0.2);
    }
}
