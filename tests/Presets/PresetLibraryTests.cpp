/*
 * Loads presets into a processor and checks which settings they change, how far a value may drift
 * before it counts as modified, and which preset is recognised from the values alone. The settings
 * live in the processor, so several PresetBarState objects on it see the same values while each
 * keeps its own current preset name. IDs that start with "tap" are read and set through the
 * processor's tap values, the others through its parameters.
 */
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"

#include <gtest/gtest.h>

#include <algorithm>

// Loading, comparing and matching, with no user preset folder: the user presets under test are
// put into the list directly.
namespace
{
// Takes the value in the parameter's own units and converts it, because setValueNotifyingHost
// expects 0 to 1. The ID must name a parameter of the value tree state; tap IDs go through
// setTapValue instead.
void setPlain (KestrovaAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float plain (KestrovaAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}
} // namespace

TEST (PresetLibrary, LoadingAPartialPresetChangesOnlyWhatItNames)
{
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
    state.userPresets.push_back ({ "Sync Off", { { ParamIDs::syncEnabled, 0.0f } } });

    const auto before = state.captureCurrentValues();
    state.loadPresetByName ("Sync Off");
    const auto after = state.captureCurrentValues();

    // Both captures list the same IDs in the same order, so one index serves both. Apart from
    // syncEnabled the values must be exactly equal.
    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (before[i].id);
        EXPECT_EQ (after[i].value, before[i].id == ParamIDs::syncEnabled ? 0.0f : before[i].value);
    }
    EXPECT_EQ (state.currentPresetName, "Sync Off");
    EXPECT_FALSE (state.isModified());
}

TEST (PresetLibrary, LoadingSnapsAndLimitsParametersButStoresTapsAsGiven)
{
    struct Case
    {
        const char* id;
        float stored, expected;
    };
    // The first six are parameters: 5000 ms is cut to the limit of 2000, and 3.7 goes to the whole
    // step 4. The last three are tap values, which come back as stored, even a pan of -3.
    const Case cases[] = {
        { "delayTimeMs", 5000.0f, 2000.0f }, { "delayGlideMs", 0.4f, 1.0f }, { "feedback", 0.1234f, 0.123f },
        { "noteDivision", 3.7f, 4.0f },      { "springCount", 3.0f, 2.0f },  { "outputGainDb", -40.0f, -24.0f },
        { "tap4TimeMs", 5000.0f, 5000.0f },  { "tap2Level", 1.7f, 1.7f },    { "tap3Pan", -3.0f, -3.0f },
    };

    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
    Preset preset{ "Out Of Range", {} };
    for (const auto& c : cases)
        preset.values.push_back ({ c.id, c.stored });
    // IDs that match nothing must be passed over, and must not count as a change in the isModified
    // check below.
    preset.values.push_back ({ "noSuchParameter", 1.0f });
    preset.values.push_back ({ "tap9Level", 1.0f });
    state.userPresets.push_back (preset);

    state.loadPresetByName ("Out Of Range");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const float value =
            juce::String (c.id).startsWith ("tap") ? processor.getTapValue (c.id) : plain (processor, c.id);
        EXPECT_NEAR (value, c.expected, 1.0e-4f);
    }
    EXPECT_FALSE (state.isModified()) << "values the processor snapped still count as the preset's";
}

TEST (PresetLibrary, IsModifiedAllowsOnlyTinyDifferences)
{
    struct Case
    {
        const char* what;
        const char* id;
        float newValue; // Default's value for the ID, moved
        bool modified;
    };
    // The allowance is relative to a value's range: 0.1 % passes for dry/wet and tap pan, 0.2 %
    // does not. Default's tap1TimeMs is 150, so 152.2 is 2.2 ms away and still passes.
    const Case cases[] = {
        { "nothing moved", "feedback", 0.5f, false },
        { "feedback one step (0.08 % of its range)", "feedback", 0.501f, false },
        { "feedback two steps (0.15 % of its range and more)", "feedback", 0.502f, true },
        { "dry/wet 0.1 %", "dryWet", 0.351f, false },
        { "dry/wet 0.2 %", "dryWet", 0.352f, true },
        { "filter type", "filterType", 1.0f, true },
        { "tap time 2.2 ms later", "tap1TimeMs", 152.2f, false },
        { "tap time 2.3 ms later", "tap1TimeMs", 152.3f, true },
        { "tap pan 0.1 % of its span", "tap2Pan", 0.302f, false },
        { "tap pan 0.2 % of its span", "tap2Pan", 0.304f, true },
        { "tap level", "tap3Level", 0.51f, true },
        { "tap switched on", "tap8Enabled", 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case keeps an earlier move from adding to this one.
        KestrovaAudioProcessor processor;
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
        EXPECT_TRUE (state.isModified()) << "nothing loaded yet";

        state.loadPresetByName ("Default");
        ASSERT_FALSE (state.isModified());

        if (juce::String (c.id).startsWith ("tap"))
            processor.setTapValue (c.id, c.newValue);
        else
            setPlain (processor, c.id, c.newValue);
        EXPECT_EQ (state.isModified(), c.modified);
    }
}

TEST (PresetLibrary, MatchCurrentStateFindsTheFirstEqualPreset)
{
    // The blocks below share this processor and depend on their order: the first needs its initial
    // settings, which equal Default, the second leaves Tape Slap loaded, and the third moves
    // dry/wet away from that.
    KestrovaAudioProcessor processor;

    {
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
        // Index 11 has to be the position of "Default" in the factory list, or this copy does not
        // compete with it for the match.
        state.userPresets.push_back ({ "Copy Of Default", getFactoryPresets()[11].values });
        state.matchCurrentState();
        EXPECT_EQ (state.currentPresetName, "Default") << "factory presets are looked at first";
        EXPECT_TRUE (state.presetLoaded);
        EXPECT_FALSE (state.isModified());
    }
    {
        PresetBarState loader (processor.getLiveSettings(), processor.getHostPrograms(), {});
        loader.loadPresetByName ("Tape Slap");
        // This object has loaded nothing itself, so it can find the name only from the values the
        // processor holds.
        PresetBarState reopened (processor.getLiveSettings(), processor.getHostPrograms(), {});
        reopened.matchCurrentState();
        EXPECT_EQ (reopened.currentPresetName, "Tape Slap");
    }
    {
        setPlain (processor, ParamIDs::dryWet, 0.777f);
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
        state.matchCurrentState();
        EXPECT_TRUE (state.currentPresetName.isEmpty());
        EXPECT_FALSE (state.presetLoaded);
        EXPECT_TRUE (state.isModified());
    }
}

// A user preset file need not hold the 59 values in the order this program writes them.
TEST (PresetLibrary, MatchCurrentStateComparesOtherLayoutsById)
{
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
    setPlain (processor, ParamIDs::dryWet, 0.777f); // like no factory preset
    const auto current = state.captureCurrentValues();

    auto reversed = current;
    std::reverse (reversed.begin(), reversed.end());
    auto lacksOne = current;
    lacksOne.erase (lacksOne.begin() + 30);
    auto laterValueWins = reversed;
    // The list now names dryWet twice, 0.1 in front and 0.777 further back, and equals the current
    // settings only if the later entry counts.
    laterValueWins.insert (laterValueWins.begin(), { ParamIDs::dryWet, 0.1f });

    // The incomplete presets stand first, so a comparison of only the values present would wrongly
    // stop at "Only Sync".
    state.userPresets = {
        { "Only Sync", { current.front() } },
        { "Lacks A Tap Value", lacksOne },
        { "Misplaced But Complete", laterValueWins },
        { "Reversed", reversed },
    };
    state.matchCurrentState();
    EXPECT_EQ (state.currentPresetName, "Misplaced But Complete");

    state.userPresets.erase (state.userPresets.begin() + 2);
    state.matchCurrentState();
    EXPECT_EQ (state.currentPresetName, "Reversed");

    // With both complete presets gone, the search must also clear the name it found before.
    state.userPresets.pop_back();
    state.matchCurrentState();
    EXPECT_TRUE (state.currentPresetName.isEmpty()) << "a preset that lacks a value never matches";
}

// An empty name, a wrong case and a missing preset each leave the settings and the current preset
// name as they were.
TEST (PresetLibrary, UnknownNamesLoadNothing)
{
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
    state.loadPresetByName ("Tape Slap");
    const auto before = state.captureCurrentValues();

    for (const char* name : { "", "tape slap", "No Such Preset" })
    {
        SCOPED_TRACE (name);
        state.loadPresetByName (name);
        EXPECT_EQ (state.currentPresetName, "Tape Slap");
        const auto after = state.captureCurrentValues();
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ (after[i].value, before[i].value) << before[i].id;
    }
}
