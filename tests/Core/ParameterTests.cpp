#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Looks a parameter up by id and hands it out as a reference, so the id must be one the value tree
// knows.
juce::RangedAudioParameter& param (KestrovaAudioProcessor& processor, const char* id)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}
} // namespace

TEST (Parameters, HostSeesThe30InTableOrderWithVersionHint1)
{
    KestrovaAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), ParamIDs::count);

    for (int i = 0; i < ParamIDs::count; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (ParamIDs::hostOrder[i]));
        EXPECT_EQ (withId->getVersionHint(), 1) << ParamIDs::hostOrder[i];
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_TRUE (withId->isAutomatable());
    }
}

TEST (Parameters, DefaultsNamesAndLabels)
{
    struct Case
    {
        const char* id;
        const char* name;
        float defaultPlain;
        const char* label;
    };
    const Case cases[] = {
        { ParamIDs::syncEnabled, "Tempo Sync", 1.0f, "" },
        { ParamIDs::delayTimeMs, "Delay Time", 350.0f, "ms" },
        { ParamIDs::noteDivision, "Note Division", 4.0f, "" },
        { ParamIDs::multiTapSync, "Multi-Tap Sync Lock", 1.0f, "" },
        { ParamIDs::delayGlideMs, "Delay Glide", 30.0f, "ms" },
        { ParamIDs::feedback, "Feedback", 0.5f, "" },
        { ParamIDs::toneHz, "Tone", 2000.0f, "Hz" },
        { ParamIDs::dryWet, "Dry/Wet", 0.35f, "" },
        { ParamIDs::outputGainDb, "Output Gain", 0.0f, "dB" },
        { ParamIDs::reverbOn, "Reverb On", 1.0f, "" },
        { ParamIDs::reverbMode, "Reverb Mode", 0.0f, "" },
        { ParamIDs::springCount, "Springs", 1.0f, "" },
        { ParamIDs::springMix, "Spring Mix", 0.35f, "" },
        { ParamIDs::duckKey, "Duck Key", 0.0f, "" },
        { ParamIDs::echoSend, "Echo Send", 1.0f, "" },
        { ParamIDs::throwOn, "Throw", 0.0f, "" },
    };

    KestrovaAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (processor, c.id);
        EXPECT_EQ (p.getName (100), juce::String (c.name));
        EXPECT_EQ (p.getLabel(), juce::String (c.label));
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), c.defaultPlain);
        EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue (c.id)->load(), c.defaultPlain);
    }
}

TEST (Parameters, RangesSnapToStepsAndSkews)
{
    struct Case
    {
        const char* id;
        float plainIn;
        float snappedPlain;
        float normalised; // negative: not checked
    };
    // Out-of-range input is clamped and the rest rounded to the step, then mapped. Feedback 0.6504
    // becomes 0.65, and 0.65 / 1.3 gives 0.5; gain 6.004 becomes 6, and (6 + 24) / 36 gives
    // 0.8333. The times and the tone are skewed by an exponent of 0.3: delay 350 gives (349 /
    // 1999) ^ 0.3, about 0.592.
    const Case cases[] = {
        { ParamIDs::delayTimeMs, 0.05f, 1.0f, 0.0f },
        { ParamIDs::delayTimeMs, 2500.0f, 2000.0f, 1.0f },
        { ParamIDs::delayTimeMs, 350.04f, 350.0f, (float)std::pow ((350.0 - 1.0) / 1999.0, 0.3) },
        { ParamIDs::delayGlideMs, 30.4f, 30.0f, (float)std::pow (29.0 / 1999.0, 0.3) },
        { ParamIDs::toneHz, 2000.0f, 2000.0f, (float)std::pow (1800.0 / 7800.0, 0.3) },
        { ParamIDs::feedback, 1.3f, 1.3f, 1.0f },
        { ParamIDs::feedback, 0.6504f, 0.65f, 0.5f },
        { ParamIDs::outputGainDb, -24.0f, -24.0f, 0.0f },
        { ParamIDs::outputGainDb, 6.004f, 6.0f, 0.8333333f },
        { ParamIDs::springCount, 3.0f, 2.0f, 1.0f },
        { ParamIDs::noteDivision, 4.0f, 4.0f, 0.5f },
    };

    KestrovaAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plainIn));
        auto& p = param (processor, c.id);
        const auto& range = p.getNormalisableRange();
        EXPECT_NEAR (range.snapToLegalValue (c.plainIn), c.snappedPlain, 1e-4f);
        if (c.normalised >= 0.0f)
        {
            // The conversion has to snap before it maps: 350.04 taken as it is would land about
            // 2e-5 away from the result for 350, outside this tolerance.
            EXPECT_NEAR (p.convertTo0to1 (c.plainIn), c.normalised, 1e-5f);
        }
    }
}

TEST (Parameters, ChoiceListsAndSwitches)
{
    KestrovaAudioProcessor processor;

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, ParamIDs::noteDivision));
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, ParamIDs::delayTimeMode));
    auto* filter = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, ParamIDs::filterType));
    auto* springs = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, ParamIDs::springCount));
    ASSERT_TRUE (division && mode && filter && springs);

    EXPECT_EQ (division->choices,
               juce::StringArray ({ "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4", "1/2", "1/1" }));
    EXPECT_EQ (mode->choices, juce::StringArray ({ "Repitch", "Fade", "Jump" }));
    EXPECT_EQ (filter->choices, juce::StringArray ({ "Low Pass", "High Pass", "Band Pass", "Notch" }));
    EXPECT_EQ (springs->choices, juce::StringArray ({ "1", "2", "3" }));
    auto& springsParam = static_cast<juce::RangedAudioParameter&> (*springs);
    EXPECT_EQ (springsParam.getText (springsParam.convertTo0to1 (0.0f), 10), "1");
    EXPECT_EQ (springsParam.getText (springsParam.convertTo0to1 (2.0f), 10), "3");

    for (auto* id : { ParamIDs::syncEnabled, ParamIDs::multiTapSync, ParamIDs::pingPong, ParamIDs::reverseEnabled,
                      ParamIDs::freeze, ParamIDs::toneOn, ParamIDs::characterOn, ParamIDs::reverbOn,
                      ParamIDs::reverbMode, ParamIDs::duckKey, ParamIDs::throwOn })
    {
        SCOPED_TRACE (id);
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param (processor, id)), nullptr);
    }

    auto& reverbMode = param (processor, ParamIDs::reverbMode);
    EXPECT_EQ (reverbMode.getNumSteps(), 2);
    reverbMode.setValueNotifyingHost (reverbMode.convertTo0to1 (1.0f));
    EXPECT_GT (processor.getValueTreeState().getRawParameterValue (ParamIDs::reverbMode)->load(), 0.5f);

    // Duck Key names what the ducker listens to, and a host may type those words or a switch's.
    auto& duckKey = param (processor, ParamIDs::duckKey);
    EXPECT_EQ (duckKey.getText (0.0f, 10), "Input");
    EXPECT_EQ (duckKey.getText (1.0f, 10), "Key");
    for (const auto* text : { "Key", "key", "on", "1" })
        EXPECT_EQ (duckKey.getValueForText (text), 1.0f) << text;
    for (const auto* text : { "Input", "off", "0", "" })
        EXPECT_EQ (duckKey.getValueForText (text), 0.0f) << text;
}

TEST (Parameters, PercentageAndNumberTexts)
{
    KestrovaAudioProcessor processor;
    auto& feedback = param (processor, ParamIDs::feedback);

    EXPECT_EQ (feedback.getText (feedback.convertTo0to1 (1.3f), 2), "130.0%");
    EXPECT_EQ (feedback.getText (feedback.convertTo0to1 (0.5f), 0), "50.0%");

    struct Case
    {
        const char* text;
        float plain;
    };
    const Case cases[] = { { "50", 0.5f }, { "50%", 0.5f }, { "75 %", 0.75f }, { "loud", 0.0f }, { "", 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_NEAR (feedback.convertFrom0to1 (feedback.getValueForText (c.text)), c.plain, 1e-6f);
    }

    auto& delay = param (processor, ParamIDs::delayTimeMs);
    EXPECT_EQ (delay.getText (delay.convertTo0to1 (350.0f), 0), "350.0");
    auto& gain = param (processor, ParamIDs::outputGainDb);
    EXPECT_EQ (gain.getText (gain.convertTo0to1 (-3.5f), 0), "-3.50");

    // The send is a percentage like the feedback.
    auto& send = param (processor, ParamIDs::echoSend);
    EXPECT_EQ (send.getText (1.0f, 0), "100.0%");
    EXPECT_NEAR (send.getValueForText ("40 %"), 0.4f, 1e-6f);
}
