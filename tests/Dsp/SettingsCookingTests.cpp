/*
 * Pins how raw parameter floats become engine settings. Each test changes a few fields of a
 * default set, passes it to cookSettings with a tempo and checks the fields that come out. Values
 * that are not finite count as 0 before anything else, then choices are truncated and limited,
 * switches compared with 0.5 and decibels turned into a factor.
 */
#include "Dsp/SettingsCooking.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SettingsCooking, SyncedDelayTimeFollowsNoteDivisionAndTempo)
{
    struct Case
    {
        float division;
        double bpm;
        float expectedMs;
    };
    // A quarter lasts 60000 / bpm ms. So 1/16T at 120 BPM is 500 / 4 x 2 / 3 = 83.33 ms, and 1/1
    // at 100 BPM is 600 x 4 = 2400 ms.
    const Case cases[] = {
        { 6.0f, 120.0, 500.0f },     // 1/4
        { 0.0f, 120.0, 83.333336f }, // 1/16T
        { 5.0f, 90.0, 500.0f },      // 1/8D
        { 8.0f, 100.0, 2400.0f },    // 1/1, longer than the buffer: not limited here
        { 6.0f, 0.5, 60000.0f },     // tempos below 1 BPM count as 1
        { 4.9f, 120.0, 250.0f },     // truncated to 1/8
        { 42.0f, 120.0, 2000.0f },   // limited to 1/1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.division);
        RawParameterValues raw;
        raw.syncEnabled = 1.0f;
        raw.noteDivision = c.division;
        EXPECT_FLOAT_EQ (cookSettings (raw, c.bpm).delayTimeMs, c.expectedMs);
    }

    RawParameterValues free;
    free.syncEnabled = 0.5f; // a switch is on only above 0.5
    free.delayTimeMs = 123.4f;
    EXPECT_EQ (cookSettings (free, 120.0).delayTimeMs, 123.4f);
}

TEST (SettingsCooking, ChoicesSwitchesAndGain)
{
    RawParameterValues raw;
    raw.delayTimeMode = 1.7f;
    raw.filterType = 9.0f;
    // This is the index of a choice, and index 0 stands for one spring.
    raw.springCount = 0.0f;
    raw.delayGlideMs = 0.2f;
    raw.outputGainDb = -6.0f;
    raw.wowFlutterAmount = 1.5f;
    raw.pingPong = 0.51f;
    raw.reverbMode = 1.0f;

    const auto s = cookSettings (raw, 120.0);
    EXPECT_EQ (s.timeMode, 1);
    EXPECT_EQ (s.filterType, 3);
    EXPECT_EQ (s.springCount, 1);
    EXPECT_EQ (s.glideMs, 1.0f);
    // -6 dB is 10 to the power of -6 / 20.
    EXPECT_FLOAT_EQ (s.outputGain, 0.5011872f);
    EXPECT_EQ (s.wowFlutterAmount, 1.0f);
    EXPECT_TRUE (s.pingPong);
    EXPECT_TRUE (s.springMode);

    raw.outputGainDb = -100.0f;
    // The formula alone would give 0.00001 here; -100 dB is treated as full silence.
    EXPECT_EQ (cookSettings (raw, 120.0).outputGain, 0.0f);
}

TEST (SettingsCooking, ValuesThatAreNotNumbersCountAsZero)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    RawParameterValues raw;
    raw.syncEnabled = 0.0f;
    raw.delayTimeMs = nan;
    raw.delayTimeMode = inf;
    // An infinite value becomes 0 as well, not the upper limit of its range.
    raw.feedback = inf;
    raw.outputGainDb = nan;
    raw.springCount = -inf;
    raw.dryWet = nan;
    raw.toneOn = nan;
    raw.toneHz = -inf;

    const auto s = cookSettings (raw, 120.0);
    EXPECT_EQ (s.delayTimeMs, 0.0f);
    EXPECT_EQ (s.timeMode, 0);
    EXPECT_EQ (s.feedback, 0.0f);
    // A gain of 0 dB is a factor of 1, so a damaged output gain leaves the level alone and does
    // not mute.
    EXPECT_EQ (s.outputGain, 1.0f);
    EXPECT_EQ (s.springCount, 1);
    EXPECT_EQ (s.dryWet, 0.0f);
    EXPECT_FALSE (s.toneOn);
    EXPECT_EQ (s.toneHz, 0.0f);

    raw.syncEnabled = 1.0f;
    raw.noteDivision = nan;
    // Converting a NaN to an integer is undefined in C++, so it has to be replaced before the
    // division is used as an index. Index 0 is 1/16T.
    EXPECT_FLOAT_EQ (cookSettings (raw, 120.0).delayTimeMs, 83.333336f) << "index 0";
}
