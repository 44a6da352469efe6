#include "Core/CompareSlots.h"
#include "Core/ParameterIDs.h"
#include "Core/PluginState.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/PresetBarState.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Slot = CompareSlots::Slot;

SettingsSnapshot settingsOf (KestrovaAudioProcessor& processor)
{
    return SettingsSnapshot::capture (processor.getLiveSettings());
}

// Settings far from the defaults: every kind of parameter and several tap fields.
void editEverything (KestrovaAudioProcessor& processor)
{
    setParameter (processor, ParamIDs::syncEnabled, 0.0f);
    setParameter (processor, ParamIDs::delayTimeMs, 777.7f);
    setParameter (processor, ParamIDs::feedback, 1.234f);
    setParameter (processor, ParamIDs::toneHz, 431.0f);
    setParameter (processor, ParamIDs::filterType, 2.0f);
    setParameter (processor, ParamIDs::springCount, 2.0f);
    setParameter (processor, ParamIDs::outputGainDb, -7.13f);
    processor.setTapValue ("tap2Enabled", 0.0f);
    processor.setTapValue ("tap5TimeMs", 1234.5f);
    processor.setTapValue ("tap8Enabled", 1.0f);
    processor.setTapValue ("tap8Pan", -0.3f);
}

juce::MemoryBlock saveState (KestrovaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Starts from the source path in __FILE__, so the source tree must be present when the tests run.
// From tests/Core it goes to the sibling tests/fixtures, then to state and the name.
juce::File fixture (const char* name)
{
    return juce::File (__FILE__)
        .getParentDirectory()
        .getSiblingFile ("fixtures")
        .getChildFile ("state")
        .getChildFile (name);
}
} // namespace

TEST (CompareSlots, SwitchEditAndSwitchBackGiveEachSlotsSettingsExactly)
{
    KestrovaAudioProcessor processor;
    PresetBarState library (processor.getLiveSettings(), processor.getHostPrograms(), juce::File());
    library.loadPresetByName ("Frozen Dub");

    // A new instance starts with both slots equal (the defaults), whatever the live settings became.
    EXPECT_EQ (processor.getCompareSlots().getActiveSlot(), Slot::a);
    // The preset went into the live settings alone, so B must still match an untouched processor.
    // The temporary processor lives until the end of the whole expression, which keeps its live
    // settings valid during the capture.
    EXPECT_EQ (processor.getCompareSlots().getState().inactive,
               SettingsSnapshot::capture (KestrovaAudioProcessor().getLiveSettings()));

    // Without this copy B would still hold the defaults, and the first switch would change the
    // settings instead of keeping a.
    processor.getCompareSlots().copyActiveToOther();
    const auto a = settingsOf (processor);

    ASSERT_TRUE (processor.getCompareSlots().switchTo (Slot::b));
    EXPECT_EQ (settingsOf (processor), a);
    editEverything (processor);
    const auto b = settingsOf (processor);
    ASSERT_NE (b, a);

    // Asking for the slot that is already active reports false and must not swap anything; if it
    // did, b would not be what the next switch stores as inactive.
    EXPECT_FALSE (processor.getCompareSlots().switchTo (Slot::b));
    ASSERT_TRUE (processor.getCompareSlots().switchTo (Slot::a));
    EXPECT_EQ (settingsOf (processor), a);
    EXPECT_EQ (processor.getCompareSlots().getState().inactive, b);

    ASSERT_TRUE (processor.getCompareSlots().switchTo (Slot::b));
    EXPECT_EQ (settingsOf (processor), b);
    EXPECT_EQ (processor.getCompareSlots().getState().inactive, a);

    // Copying makes the other slot equal to the active one; switching then changes nothing.
    processor.getCompareSlots().copyActiveToOther();
    ASSERT_TRUE (processor.getCompareSlots().switchTo (Slot::a));
    EXPECT_EQ (settingsOf (processor), b);
    EXPECT_EQ (processor.getCompareSlots().getState().inactive, b);
}

TEST (CompareSlots, HostStateCarriesBothSlotsAndKeepsItsExistingKeys)
{
    KestrovaAudioProcessor saved;
    editEverything (saved);
    saved.getCompareSlots().switchTo (Slot::b); // B holds the defaults, A the edits
    setParameter (saved, ParamIDs::drive, 0.9f);
    const auto block = saveState (saved);

    KestrovaAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (settingsOf (restored), settingsOf (saved));
    EXPECT_EQ (restored.getCompareSlots().getState(), saved.getCompareSlots().getState());

    // The parameters come first and "TapStates" follows them as before; the slot element is an
    // extra child after them, and the controller map after it.
    const auto xml = PluginState::readDocument (block.getData(), (int)block.getSize());
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), ParamIDs::count + 3);
    EXPECT_TRUE (xml->getChildElement (ParamIDs::count)->hasTagName ("TapStates"));
    EXPECT_TRUE (xml->getChildElement (ParamIDs::count + 1)->hasTagName ("ABCompare"));
    EXPECT_EQ (xml->getChildElement (ParamIDs::count + 1)->getNumChildElements(), SettingsSnapshot::size);

    // A reader that knows nothing of the element (the previous release's restore, step by step)
    // gets the active settings exactly.
    KestrovaAudioProcessor older;
    for (auto* param : xml->getChildByName ("TapStates")->getChildIterator())
        older.setTapValue (param->getStringAttribute ("id"), (float)param->getDoubleAttribute ("value"));
    xml->deleteAllChildElementsWithTagName ("TapStates");
    older.getValueTreeState().replaceState (juce::ValueTree::fromXml (*xml));
    EXPECT_EQ (settingsOf (older), settingsOf (saved));

    // Saving again writes exactly one element of each, the controller map included.
    const auto secondBlock = saveState (restored);
    const auto again = PluginState::readDocument (secondBlock.getData(), (int)secondBlock.getSize());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getNumChildElements(), ParamIDs::count + 3);
    EXPECT_NE (again->getChildByName ("MidiMap"), nullptr);
}

TEST (CompareSlots, StateFromThePreviousReleaseLoadsWithBEqualToA)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (fixture ("before-compare-slots.state").loadFileAsData (block));

    KestrovaAudioProcessor processor;
    editEverything (processor);
    processor.getCompareSlots().switchTo (Slot::b); // slots that differ, to be replaced
    setParameter (processor, ParamIDs::duckKey, 1.0f);

    processor.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (processor.getTapValue ("tap2Pan"), -0.75f); // what that project held
    EXPECT_EQ (processor.getTapValue ("tap8Enabled"), 1.0f);
    // Older than Duck Key: the ducker listens to the input, as it did when the project was saved.
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::duckKey)->load(), 0.0f);
    EXPECT_EQ (processor.getCompareSlots().getActiveSlot(), Slot::a);
    EXPECT_EQ (processor.getCompareSlots().getState().inactive, settingsOf (processor));
}

TEST (CompareSlots, ADamagedSlotElementFallsBackToTheActiveSettingsValueByValue)
{
    // Parameters and tap times follow different rules: 5000 for delayTimeMs is cut to 2000, while
    // 5000 for tap4TimeMs is kept. 1e300 is finite as a double but overflows a float, so it falls
    // back just as nan and inf do.
    struct Case
    {
        const char* what;
        const char* id;
        const char* value; // nullptr: no attribute
        float expected;    // in the kept slot; NaN: the active slot's value
    } const cases[] = {
        { "in range", "feedback", "0.25", 0.25f },
        { "snapped to the step", "delayTimeMs", "123.456", 123.5f },
        { "limited to the range", "delayTimeMs", "5000", 2000.0f },
        { "choice limited", "filterType", "9", 3.0f },
        { "tap time kept as given", "tap4TimeMs", "5000", 5000.0f },
        { "tap switch as 1 or 0", "tap8Enabled", "0.75", 1.0f },
        { "not a number", "feedback", "nan", std::numeric_limits<float>::quiet_NaN() },
        { "infinite", "tap1Level", "inf", std::numeric_limits<float>::quiet_NaN() },
        { "beyond float", "drive", "1e300", std::numeric_limits<float>::quiet_NaN() },
        { "no value", "dryWet", nullptr, std::numeric_limits<float>::quiet_NaN() },
        { "unknown id", "tap9Level", "0.5", std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KestrovaAudioProcessor processor;
        editEverything (processor);
        const auto active = settingsOf (processor);

        const auto original = saveState (processor);
        auto xml = PluginState::readDocument (original.getData(), (int)original.getSize());
        ASSERT_NE (xml, nullptr);
        xml->deleteAllChildElementsWithTagName ("ABCompare");
        auto* element = xml->createNewChildElement ("abcompare"); // tags are matched without case
        element->setAttribute ("active", "C");                    // not "B": A is active
        // The element gets this one PARAM, so every other value is absent from it and has to come
        // from the active slot.
        auto* param = element->createNewChildElement ("PARAM");
        param->setAttribute ("id", c.id);
        if (c.value != nullptr)
            param->setAttribute ("value", c.value);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        // A new processor starts from the defaults, so the edited values found in it must have
        // come from the block.
        KestrovaAudioProcessor restored;
        restored.setStateInformation (block.getData(), (int)block.getSize());

        EXPECT_EQ (settingsOf (restored), active);
        const auto state = restored.getCompareSlots().getState();
        EXPECT_EQ (state.active, Slot::a);
        // For the unknown id the expected value is NaN, so whatever index comes back, the loop
        // compares all values with the active slot.
        const auto index = SettingsSnapshot::indexOf (c.id);
        for (int i = 0; i < SettingsSnapshot::size; ++i)
        {
            // NaN is unequal even to itself, hence std::isnan. The tolerance is for the one value
            // that was parsed and adjusted; copied values must match exactly.
            if (i == index && !std::isnan (c.expected))
                EXPECT_NEAR (state.inactive.values[(size_t)i], c.expected, 1.0e-4f);
            else
                EXPECT_EQ (state.inactive.values[(size_t)i], active.values[(size_t)i]) << SettingsSnapshot::idAt (i);
        }
    }
}
