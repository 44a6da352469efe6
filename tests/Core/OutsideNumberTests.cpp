// Numbers from outside text read as the framework reads them, except for an exponent too long for
// the framework's reader (found by fuzzing the preset file), which still means infinity or zero.

#include "Core/KestrovaAudioProcessor.h"
#include "Core/OutsideNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST (OutsideNumber, ReadsAsTheFrameworkDoesAndLimitsOverlongExponents)
{
    for (const auto* text : { "0.5", " -1.5e3", "3.4e38", "1e-5", "2E+7", "12.5abc", "abc", "", "nan", "-inf", "1e",
                              "1e0000000000000000005", "1.2.3e4", ".5e-3", "0.5e12345678" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (OutsideNumber::withSafeExponent (text), juce::String (text));
        const auto expected = juce::String (text).getDoubleValue();
        const auto actual = OutsideNumber::read (text);
        EXPECT_EQ (std::memcmp (&expected, &actual, sizeof (double)), 0);
    }

    const struct
    {
        const char* text;
        double value;
    } overlong[] = {
        { "3.4e3800029802322", INFINITY },
        { "-2e99999999999", -INFINITY },
        { "1e-99999999999", 0.0 },
        { " +0.5e+0000000000000123456789012x", INFINITY },
    };
    for (const auto& c : overlong)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (OutsideNumber::read (c.text), c.value);
    }
}

TEST (OutsideNumber, OverlongExponentsInAStateBlockReadAsInfinityOrZero)
{
    KestrovaAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (document, nullptr);

    // An overlong positive exponent is infinite, so the PARAM is dropped; a negative one is zero.
    const auto setValueText = [&] (const juce::String& id, const juce::String& value)
    {
        auto* param = document->getChildByAttribute ("id", id);
        if (param == nullptr)
            if (auto* taps = document->getChildByName ("TapStates"))
                param = taps->getChildByAttribute ("id", id);
        ASSERT_NE (param, nullptr) << id;
        param->setAttribute ("value", value);
    };
    setValueText ("feedback", "4e99999999999");
    setValueText ("drive", "5e-99999999999");
    setValueText ("tap2Level", "1e-99999999999");

    const auto feedbackBefore = processor.parameters.getRawParameterValue ("feedback")->load();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    processor.setStateInformation (block.getData(), (int)block.getSize());

    EXPECT_EQ (processor.parameters.getRawParameterValue ("feedback")->load(), feedbackBefore);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("drive")->load(), 0.0f);
    EXPECT_EQ (processor.getTapValue ("tap2Level"), 0.0f);
}
