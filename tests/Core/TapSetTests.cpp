/*
 * Checks how tap values are written by string id, read back, and handed to the code that renders
 * sound. Most tests go through a whole processor with setTapValue and getTapValue. One drives a
 * bare TapSet, where loadIfChanged copies the values out only after a write that counted. The last
 * compares the rendered audio of two processors. Ids number the taps from 1 while arrays and
 * setField count from 0, so "tap3Level" is found at index 2.
 */
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (TapSet, DefaultsOfANewProcessor)
{
    struct Case
    {
        bool enabled;
        float timeMs, level, pan;
    };
    const Case expected[numTaps] = {
        { true, 150.0f, 0.7f, -0.3f },  { true, 350.0f, 0.6f, 0.3f },    { true, 550.0f, 0.5f, -0.2f },
        { true, 800.0f, 0.4f, 0.2f },   { true, 1050.0f, 0.32f, -0.1f }, { true, 1300.0f, 0.25f, 0.1f },
        { true, 1500.0f, 0.18f, 0.0f }, { false, 1200.0f, 0.5f, 0.0f },
    };

    KestrovaAudioProcessor processor;
    for (int tap = 1; tap <= numTaps; ++tap)
    {
        SCOPED_TRACE (tap);
        const auto& e = expected[tap - 1];
        using F = TapValueIds::Field;
        // On/off is read back through the same float interface as the other fields, as exactly 1
        // or 0. The comparisons are exact because defaults must come back without any rounding.
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::enabled)), e.enabled ? 1.0f : 0.0f);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::timeMs)), e.timeMs);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::level)), e.level);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::pan)), e.pan);
    }
}

TEST (TapSet, IdsAreListedTapByTapInFieldOrder)
{
    // Eight taps of four fields make 32 ids, and an id sits at (tap - 1) * 4 + field: tap 8 pan is
    // 7 * 4 + 3 = 31. Code that walks the list by position depends on this order.
    const auto& ids = TapValueIds::all();
    ASSERT_EQ (ids.size(), 32);
    EXPECT_EQ (ids[0], "tap1Enabled");
    EXPECT_EQ (ids[1], "tap1TimeMs");
    EXPECT_EQ (ids[2], "tap1Level");
    EXPECT_EQ (ids[3], "tap1Pan");
    EXPECT_EQ (ids[31], "tap8Pan");
}

TEST (TapSet, EnabledThresholdIsAboveOneHalf)
{
    KestrovaAudioProcessor processor;
    // Exactly 0.5 counts as off, so the comparison has to be strict.
    processor.setTapValue ("tap2Enabled", 0.5f);
    EXPECT_FALSE (processor.getTapSet()[1].enabled.load());
    processor.setTapValue ("tap2Enabled", 0.51f);
    EXPECT_TRUE (processor.getTapSet()[1].enabled.load());
}

TEST (TapSet, UnknownIdsAreIgnored)
{
    KestrovaAudioProcessor processor;
    // Each id has one flaw: a tap number just above or below the range, wrong case, no text at
    // all, or a trailing space. Matching must be exact, and reading an unknown id gives 0 instead
    // of the value just written.
    for (const char* id : { "tap9Level", "tap0Pan", "Tap1Level", "", "tap1level", "tap1Level " })
    {
        SCOPED_TRACE (id);
        processor.setTapValue (id, 0.123f);
        EXPECT_EQ (processor.getTapValue (id), 0.0f);
    }
    // The near misses of this id must not have reached the real value, which still holds its
    // default.
    EXPECT_EQ (processor.getTapValue ("tap1Level"), 0.7f);
}

TEST (TapSet, ValuesAreStoredUnlimitedAndBitExact)
{
    KestrovaAudioProcessor processor;
    const float values[] = { 5000.0f, -0.0f, 1.0e-30f, 0.1f, 3.4e38f, -7.25f };
    for (const char* id : { "tap4TimeMs", "tap5Level", "tap6Pan" })
        for (float v : values)
        {
            SCOPED_TRACE (juce::String (id) + " " + juce::String (v));
            processor.setTapValue (id, v);
            const float back = processor.getTapValue (id);
            // Bytes are compared because == takes -0.0f and 0.0f as equal and would let a lost
            // sign pass.
            EXPECT_EQ (std::memcmp (&back, &v, sizeof (float)), 0);
        }
}

// The audio thread reads the taps only after a write: every kind of write must count, and a
// block with none must see none.
TEST (TapSet, EveryWriteIsSeenOnceByTheReader)
{
    TapSet taps;
    TapSettingsSet loaded{};
    // The reader's own mark of what it has loaded. It is passed to each call, so a load that
    // succeeds makes the next one return false until another write.
    std::uint32_t seen = 0;
    EXPECT_FALSE (taps.loadIfChanged (loaded, seen));

    taps.storeDefaults();
    ASSERT_TRUE (taps.loadIfChanged (loaded, seen));
    EXPECT_EQ (loaded[2].timeMs, 550.0f);
    EXPECT_FALSE (taps.loadIfChanged (loaded, seen));

    taps.setTapValue ("tap3Level", 0.2f);
    ASSERT_TRUE (taps.loadIfChanged (loaded, seen));
    EXPECT_EQ (loaded[2].level, 0.2f);

    taps.setField (7, TapValueIds::Field::enabled, 1.0f);
    ASSERT_TRUE (taps.loadIfChanged (loaded, seen));
    EXPECT_TRUE (loaded[7].enabled);

    // Writes that change nothing are not counted.
    taps.setTapValue ("tap9Level", 0.5f);
    // Index 8 is one past the last tap, since setField counts from 0.
    taps.setField (8, TapValueIds::Field::level, 0.5f);
    EXPECT_FALSE (taps.loadIfChanged (loaded, seen));
}

// A tap edited while the plug-in plays is heard exactly as one set before it started.
TEST (TapSet, TapsEditedDuringPlaybackReachTheSound)
{
    const auto edit = [] (KestrovaAudioProcessor& p)
    {
        for (int tap = 1; tap <= numTaps; ++tap)
            p.setTapValue (TapValueIds::make (tap, TapValueIds::Field::enabled), tap == 2 ? 1.0f : 0.0f);
        // 40 ms at 48 kHz is 1920 samples, well within the 20 blocks of 256 (5120 samples)
        // compared below.
        p.setTapValue ("tap2TimeMs", 40.0f);
        p.setTapValue ("tap2Level", 1.0f);
    };
    const auto render = [] (KestrovaAudioProcessor& p, bool impulse)
    {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        if (impulse)
            block.setSample (0, 0, 1.0f), block.setSample (1, 0, 1.0f);
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        return block;
    };

    KestrovaAudioProcessor before, during;
    edit (before);
    // Both processors play one silent block first, so the edit of the second comes after playback
    // has begun, and both have run equally long when the impulse arrives.
    for (auto* p : { &before, &during })
    {
        p->prepareToPlay (48000.0, 256);
        render (*p, false);
    }
    edit (during);

    for (int b = 0; b < 20; ++b)
    {
        SCOPED_TRACE (b);
        const auto expected = render (before, b == 0);
        const auto actual = render (during, b == 0);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (expected.getReadPointer (c), actual.getReadPointer (c), 256 * sizeof (float)), 0);
    }
}
