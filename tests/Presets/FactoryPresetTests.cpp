#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"
#include "Presets/TapPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// Names must match exactly, including case. The result refers into the shared preset list and is
// not a copy.
const Preset& factoryPreset (const juce::String& name)
{
    const auto& presets = getFactoryPresets();
    const auto found =
        std::find_if (presets.begin(), presets.end(), [&name] (const Preset& p) { return p.name == name; });
    EXPECT_NE (found, presets.end()) << name;
    return *found;
}

// Checks the 32 tap values: the listed taps on with their settings, every other tap n off at
// n x 150 ms, level 0.5, centre.
void expectTaps (const std::vector<PresetValue>& tapValues, const std::vector<TapSpec>& onTaps)
{
    // Guards the pointer arithmetic below. A failed assertion leaves only this helper, and the
    // calling test carries on.
    ASSERT_EQ (tapValues.size(), 32u);
    for (int n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE ("tap " + juce::String (n));
        // Each tap takes four values in a row: on, time, level, pan. Tap 3, for example, starts at
        // index (3 - 1) x 4 = 8.
        const auto* values = &tapValues[(size_t)(n - 1) * 4];
        const auto spec =
            std::find_if (onTaps.begin(), onTaps.end(), [n] (const TapSpec& s) { return s.tapNumber == n; });
        // A tap that is not listed still has defined values: tap 5 must be off at 750 ms, level
        // 0.5 and pan 0. This way leftovers in switched-off taps are caught too.
        const TapSpec expected = spec != onTaps.end() ? *spec : TapSpec{ n, (float)n * 150.0f, 0.5f, 0.0f };

        EXPECT_EQ (values[0].value, spec != onTaps.end() ? 1.0f : 0.0f);
        EXPECT_EQ (values[1].value, expected.timeMs);
        EXPECT_EQ (values[2].value, expected.level);
        EXPECT_EQ (values[3].value, expected.pan);
    }
}
} // namespace

TEST (FactoryPresets, RowsHoldEveryValueOfTheTable)
{
    // Parameters in preset order: sync, time, division, mode, glide, feedback, tone, drive, ping pong,
    // size, damping, reverb mix, dry/wet, out dB, filter, wow, reverse, freeze, duck, tone on,
    // character on, reverb on, reverb mode, spring count index, tension, spring mix, multi-tap sync,
    // duck key, echo send, throw.
    struct Case
    {
        const char* name;
        float parameters[30];
        std::vector<TapSpec> onTaps;
    };

    const std::vector<TapSpec> pattern0 = {
        { 1, 125, 0.7f, -0.6f }, { 2, 250, 0.55f, 0.6f }, { 3, 375, 0.4f, -0.3f }, { 4, 500, 0.3f, 0.3f }
    };
    const std::vector<TapSpec> pattern2 = { { 1, 200, 0.6f, -0.2f },
                                            { 2, 400, 0.65f, 0.2f },
                                            { 3, 600, 0.55f, -0.2f } };
    const std::vector<TapSpec> pattern3 = { { 1, 150, 0.7f, -0.3f },   { 2, 350, 0.6f, 0.3f },
                                            { 3, 550, 0.5f, -0.2f },   { 4, 800, 0.4f, 0.2f },
                                            { 5, 1050, 0.32f, -0.1f }, { 6, 1300, 0.25f, 0.1f },
                                            { 7, 1500, 0.18f, 0.0f } };
    const std::vector<TapSpec> pattern6 = { { 1, 30, 0.8f, 0.0f },     { 2, 70, 0.65f, 0.15f },
                                            { 3, 120, 0.52f, -0.15f }, { 4, 180, 0.4f, 0.1f },
                                            { 5, 250, 0.3f, -0.1f },   { 6, 320, 0.22f, 0.05f },
                                            { 7, 390, 0.15f, -0.05f }, { 8, 450, 0.1f, 0.0f } };

    // clang-format off
    const Case cases[] = {
        { "Default",            { 1, 350, 4, 0, 30, 0.5f,  2000, 0.2f,  0, 0.5f, 0.5f,  0.25f, 0.35f, 0,  0, 0.2f,  0, 0, 0,     1, 0, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, pattern3 },
        { "Boing Chamber",      { 0, 300, 4, 0, 30, 0.3f,  1200, 0.25f, 0, 0.5f, 0.5f,  0.25f, 0.4f,  0,  0, 0,     0, 0, 0,     1, 1, 1, 1, 0, 0.2f,  0.6f,  1, 0, 1, 0 }, {} },
        { "Surf Tank",          { 0, 130, 4, 0, 30, 0.25f, 3200, 0.2f,  0, 0.5f, 0.5f,  0.25f, 0.35f, 0,  0, 0,     0, 0, 0,     1, 1, 1, 1, 2, 0.45f, 0.5f,  1, 0, 1, 0 }, {} },
        { "Cascade Runner",     { 1, 350, 4, 0, 30, 0.3f,  3000, 0.2f,  0, 0.4f, 0.5f,  0.2f,  0.4f,  0,  0, 0,     0, 0, 0,     1, 1, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, pattern6 },
        { "Rockers Springline", { 1, 350, 5, 0, 30, 0.5f,  1800, 0.3f,  1, 0.5f, 0.5f,  0.25f, 0.45f, 0,  0, 0,     0, 0, 0,     1, 1, 1, 1, 1, 0.45f, 0.4f,  1, 0, 1, 0 }, pattern0 },
        { "Kingston Slapback",  { 0, 90,  4, 0, 30, 0.15f, 4000, 0.1f,  0, 0.2f, 0.6f,  0.08f, 0.25f, 0,  0, 0,     0, 0, 0,     1, 1, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, {} },
        { "Drovak's Lab",       { 0, 666, 4, 0, 30, 0.8f,  1500, 0.8f,  1, 0.8f, 0.35f, 0.5f,  0.75f, -4, 3, 0,     1, 0, 0,     1, 1, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, {} },
        { "Frozen Dub",         { 1, 350, 4, 0, 30, 0.4f,  1200, 0.3f,  0, 0.6f, 0.4f,  0.4f,  0.5f,  0,  0, 0.15f, 0, 1, 0,     1, 1, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, {} },
        { "Pump Room",          { 1, 350, 5, 0, 30, 0.45f, 1800, 0.25f, 1, 0.5f, 0.45f, 0.3f,  0.45f, 0,  0, 0,     0, 0, 0.65f, 1, 1, 1, 0, 1, 0.5f,  0.35f, 1, 0, 1, 0 }, pattern2 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& preset = factoryPreset (c.name);
        ASSERT_EQ (preset.values.size(), 62u);

        for (int i = 0; i < ParamIDs::count; ++i)
        {
            SCOPED_TRACE (ParamIDs::all[i]);
            EXPECT_EQ (preset.values[(size_t)i].value, c.parameters[i]);
        }
        expectTaps ({ preset.values.begin() + ParamIDs::count, preset.values.end() }, c.onTaps);
    }
}

TEST (FactoryPresets, ListIsSortedByNameWithoutRegardToCase)
{
    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), 65u);
    EXPECT_EQ (presets.front().name, "Amp Shop Reverb");
    // A fixed position in the middle, so an addition or removal shows up even if the first and
    // last names stay the same.
    EXPECT_EQ (presets[11].name, "Default");
    EXPECT_EQ (presets.back().name, "Yard Dance");

    std::set<juce::String> names;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        names.insert (presets[i].name);
        if (i > 0)
        {
            // Strictly less, so two names that differ only in case fail as well as equal ones.
            EXPECT_LT (presets[i - 1].name.compareIgnoreCase (presets[i].name), 0) << presets[i].name;
        }
    }
    EXPECT_EQ (names.size(), 65u);
}

TEST (FactoryPresets, EveryPresetHoldsThe60IdsInOrder)
{
    juce::StringArray expected;
    for (const char* id : ParamIDs::all)
        expected.add (id);
    expected.addArray (TapValueIds::all());

    for (const auto& preset : getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        juce::StringArray ids;
        for (const auto& v : preset.values)
            ids.add (v.id);
        EXPECT_EQ (ids, expected);
    }
}

// Catches a mistyped row anywhere in the table: every value must be a setting the plug-in can hold
// exactly, and the table's overall shape must hold.
TEST (FactoryPresets, EveryValueIsALegalSetting)
{
    KestrovaAudioProcessor processor;
    int springPresets = 0;

    for (const auto& preset : getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        for (const auto& v : preset.values)
        {
            SCOPED_TRACE (v.id);
            // Tap values are not parameters, so the lookup gives null for them and the end of the
            // id decides which range applies. The last branch takes what remains, the pan from -1
            // to 1.
            if (auto* parameter = processor.getValueTreeState().getParameter (v.id))
            {
                const auto& range = parameter->getNormalisableRange();
                EXPECT_GE (v.value, range.start);
                EXPECT_LE (v.value, range.end);
                // Snapping moves a value to the nearest one the parameter can hold, so a value
                // between two steps shows as a difference. The tolerance grows with the size of
                // the value: 0.0001 for 0.5, but 0.3 for 3000, where float rounding is coarser.
                EXPECT_NEAR (range.snapToLegalValue (v.value), v.value, 1.0e-4f * std::max (1.0f, std::abs (v.value)));
            }
            else if (v.id.endsWith ("Enabled"))
                EXPECT_TRUE (v.value == 0.0f || v.value == 1.0f);
            else if (v.id.endsWith ("TimeMs"))
                EXPECT_TRUE (v.value > 0.0f && v.value <= 1500.0f);
            else if (v.id.endsWith ("Level"))
                EXPECT_TRUE (v.value > 0.0f && v.value <= 1.0f);
            else
                EXPECT_TRUE (v.value >= -1.0f && v.value <= 1.0f);
        }

        // Expects the id to be present, as the result of the search is used without a check.
        const auto valueOf = [&preset] (const char* id) {
            return std::find_if (preset.values.begin(), preset.values.end(), [id] (auto& v) { return v.id == id; })
                ->value;
        };
        EXPECT_EQ (valueOf (ParamIDs::characterOn), preset.name == "Default" ? 0.0f : 1.0f);
        // The mode is stored as a float, 0 or 1, and the threshold halfway between turns it into a
        // yes or no for counting.
        springPresets += valueOf (ParamIDs::reverbMode) > 0.5f ? 1 : 0;
    }
    EXPECT_EQ (springPresets, 9);
}

TEST (FactoryPresets, TapPatternsTakeTheFirstEntryPerTapAndFallBackToPattern9)
{
    // Two entries for the same tap: the first must win whole, with none of its fields taken from
    // the second, and the seven other taps must get their switched-off defaults.
    const auto values = makeTapValues ({ { 3, 400.0f, 0.9f, 0.5f }, { 3, 800.0f, 0.1f, -0.5f } });
    expectTaps (values, { { 3, 400.0f, 0.9f, 0.5f } });

    const auto pattern9 = makeTapValues (getTapPattern (9));
    // One below the first index, one just past the last pattern, and one far outside.
    for (int outOfRange : { -1, 10, 1000 })
    {
        const auto other = makeTapValues (getTapPattern (outOfRange));
        for (size_t i = 0; i < other.size(); ++i)
            EXPECT_EQ (other[i].value, pattern9[i].value) << outOfRange << " " << other[i].id;
    }
}

TEST (FactoryPresets, DefaultIsTheStateOfANewProcessor)
{
    KestrovaAudioProcessor fresh;
    PresetBarState freshState (fresh.getLiveSettings(), fresh.getHostPrograms(), {});
    const auto& defaults = factoryPreset ("Default").values;
    const auto current = freshState.captureCurrentValues();
    ASSERT_EQ (current.size(), defaults.size());
    // Current values may have passed through the 0 to 1 form and back, which costs a little
    // precision in proportion to their size, so the tolerance scales with the value.
    for (size_t i = 0; i < current.size(); ++i)
        EXPECT_NEAR (current[i].value, defaults[i].value, 1.0e-5f * std::max (1.0f, std::abs (defaults[i].value)))
            << current[i].id;

    // Loaded over another preset, "Default" restores every parameter and tap of a new processor.
    KestrovaAudioProcessor processor;
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
    // Loaded first so that many settings differ, such as feedback 0.8 against 0.5 and drive 0.8
    // against 0.2. Anything that "Default" failed to set would keep the old value and show below.
    state.loadPresetByName ("Drovak's Lab");
    state.loadPresetByName ("Default");

    // Compared in the 0 to 1 form, so a single tolerance suits every parameter whatever its unit.
    for (const char* id : ParamIDs::all)
        EXPECT_NEAR (processor.getValueTreeState().getParameter (id)->getValue(),
                     fresh.getValueTreeState().getParameter (id)->getValue(), 1.0e-6f)
            << id;
    // Tap values are kept as plain numbers outside the parameters, so they must match exactly.
    for (const auto& id : TapValueIds::all())
        EXPECT_EQ (processor.getTapValue (id), fresh.getTapValue (id)) << id;
}
