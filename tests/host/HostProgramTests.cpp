// The factory presets as a host sees them: its program list, the program it picks, the LV2 bundle's
// preset data, and a state saved before the plug-in had programs.

#include "HostState.h"
#include "PluginStateBlock.h"
#include "Presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

namespace
{
class HostPrograms : public ::testing::TestWithParam<HostFormat>
{
};

int defaultPresetIndex()
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == "Default")
            return (int)i;
    return -1;
}

std::optional<PluginStateBlock::Values> savedValues (const HostFormat& format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto block = HostState::unwrap (format, hostState);
    if (!block)
        return std::nullopt;
    return PluginStateBlock::read (*block);
}

// The first difference between the saved values and the preset, or an empty text. Tap values are
// kept exactly as the preset gives them; a parameter goes through its normalised range, which
// leaves the last few bits of a float to rounding.
std::string differenceFromPreset (const PluginStateBlock::Values& saved, const Preset& preset)
{
    std::map<juce::String, double> values;
    for (const auto& entries : { saved.parameters, saved.taps })
        for (const auto& [id, text] : entries)
            values[id] = text.getDoubleValue();

    for (const auto& expected : preset.values)
    {
        const auto found = values.find (expected.id);
        if (found == values.end())
            return ("no value for " + expected.id).toStdString();

        const auto isTap = expected.id.startsWith ("tap");
        const auto tolerance = isTap ? 0.0 : 1.0e-5 * std::max (1.0, std::abs ((double)expected.value));
        if (!(std::abs ((float)found->second - expected.value) <= tolerance))
            return (expected.id + " is " + juce::String (found->second) + ", not " + juce::String (expected.value))
                .toStdString();
    }
    return {};
}

// A host may hand the program to the plug-in on a thread other than its message thread, where the
// plug-in loads it shortly after: the state is read until it holds the preset or 2 s have passed.
std::string waitForPreset (const HostFormat& format, juce::AudioPluginInstance& instance, const Preset& preset)
{
    std::string difference = "no state";
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        if (const auto values = savedValues (format, instance))
            difference = differenceFromPreset (*values, preset);
        if (difference.empty())
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return difference;
}
} // namespace

TEST_P (HostPrograms, ListsTheFactoryPresetsInTheOrderOfThePresetCombo)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;

    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), 65u);
    ASSERT_EQ (plugin.instance->getNumPrograms(), 65);

    juce::StringArray names, expected;
    for (int i = 0; i < 65; ++i)
    {
        names.add (plugin.instance->getProgramName (i));
        expected.add (presets[(size_t)i].name);
    }

    if (GetParam().isVst3())
    {
        EXPECT_EQ (names, expected);

        // Nothing loaded yet: the host is told "Default".
        EXPECT_EQ (plugin.instance->getCurrentProgram(), defaultPresetIndex());
    }
    else
    {
        // The framework's LV2 host lists the bundle's presets in the order of their URIs and keeps
        // the current one itself; the bundle's own order is checked on its manifest below.
        names.sort (false);
        expected.sort (false);
        EXPECT_EQ (names, expected);
    }
}

TEST_P (HostPrograms, ProgramChosenByTheHostLoadsThatPresetsValuesAndTaps)
{
    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& instance = *plugin.instance;
    processOneBlock (instance);

    for (int k = 0; k < instance.getNumPrograms(); ++k)
    {
        const auto name = instance.getProgramName (k);
        SCOPED_TRACE (name);
        const auto& presets = getFactoryPresets();
        const auto preset =
            std::find_if (presets.begin(), presets.end(), [&] (const auto& p) { return p.name == name; });
        ASSERT_NE (preset, presets.end());

        instance.setCurrentProgram (k);
        EXPECT_EQ (waitForPreset (GetParam(), instance, *preset), "");
        EXPECT_EQ (instance.getCurrentProgram(), k);
    }

    // A program number out of range changes nothing.
    const auto before = savedValues (GetParam(), instance);
    instance.setCurrentProgram (65);
    instance.setCurrentProgram (-1);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const auto after = savedValues (GetParam(), instance);
    ASSERT_TRUE (before && after);
    EXPECT_EQ (after->parameters, before->parameters);
    EXPECT_EQ (after->taps, before->taps);
}

TEST_P (HostPrograms, RestoresAStateSavedBeforeTheProgramsExactly)
{
    const auto fixture = juce::File (KESTROVA_FIXTURES_DIR).getChildFile ("host/state-before-programs.bin");
    juce::MemoryBlock oldBlock;
    ASSERT_TRUE (fixture.loadFileAsData (oldBlock)) << fixture.getFullPathName();
    const auto expected = PluginStateBlock::read (oldBlock);
    ASSERT_TRUE (expected.has_value());

    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& instance = *plugin.instance;

    juce::MemoryBlock templateState;
    instance.getStateInformation (templateState);
    const auto hostState = HostState::wrap (GetParam(), templateState, oldBlock);
    instance.setStateInformation (hostState.getData(), (int)hostState.getSize());
    processOneBlock (instance);

    // The state is older than Duck Key, Echo Send and Throw too, which come back at their defaults.
    auto expectedParameters = expected->parameters;
    expectedParameters.push_back ({ "duckKey", "0.0" });
    expectedParameters.push_back ({ "echoSend", "1.0" });
    expectedParameters.push_back ({ "throwOn", "0.0" });

    const auto restored = savedValues (GetParam(), instance);
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (restored->parameters, expectedParameters);
    EXPECT_EQ (restored->taps, expected->taps);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostPrograms, ::testing::ValuesIn (hostFormats()), formatName);

TEST (Lv2Bundle, ManifestListsTheFactoryPresetsInOrder)
{
    // The framework writes each program into the bundle's manifest as an LV2 preset with its label;
    // the preset's state holds the program number, which the plug-in loads as the host's choice.
    const auto turtle = juce::File (KESTROVA_LV2_BUNDLE).getChildFile ("manifest.ttl").loadFileAsString();

    juce::StringArray labels;
    juce::StringArray programNumbers;
    for (int at = turtle.indexOf ("a pset:Preset"); at >= 0; at = turtle.indexOf (at + 1, "a pset:Preset"))
    {
        const auto label = turtle.indexOf (at, "rdfs:label \"");
        const auto program = turtle.indexOf (at, "Program> \"");
        if (label < 0 || program < 0)
            break;
        labels.add (turtle.substring (label + 12, turtle.indexOfChar (label + 12, '"')));
        programNumbers.add (turtle.substring (program + 10, turtle.indexOfChar (program + 10, '"')));
    }

    juce::StringArray expectedLabels;
    juce::StringArray expectedNumbers;
    for (const auto& preset : getFactoryPresets())
    {
        expectedNumbers.add (juce::String (expectedLabels.size()));
        expectedLabels.add (preset.name);
    }
    EXPECT_EQ (labels.size(), 65);
    EXPECT_EQ (labels, expectedLabels);
    EXPECT_EQ (programNumbers, expectedNumbers);
}
