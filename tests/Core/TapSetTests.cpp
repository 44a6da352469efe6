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
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::enabled)), e.enabled ? 1.0f : 0.0f);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::timeMs)), e.timeMs);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::level)), e.level);
        EXPECT_EQ (processor.getTapValue (TapValueIds::make (tap, F::pan)), e.pan);
    }
}

TEST (TapSet, IdsAreListedTapByTapInFieldOrder)
{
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
    processor.setTapValue ("tap2Enabled", 0.5f);
    EXPECT_FALSE (processor.getTapSet()[1].enabled.load());
    processor.setTapValue ("tap2Enabled", 0.51f);
    EXPECT_TRUE (processor.getTapSet()[1].enabled.load());
}

TEST (TapSet, UnknownIdsAreIgnored)
{
    KestrovaAudioProcessor processor;
    for (const char* id : { "tap9Level", "tap0Pan", "Tap1Level", "", "tap1level", "tap1Level " })
    {
        SCOPED_TRACE (id);
        processor.setTapValue (id, 0.123f);
        EXPECT_EQ (processor.getTapValue (id), 0.0f);
    }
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
            EXPECT_EQ (std::memcmp (&back, &v, sizeof (float)), 0);
        }
}
