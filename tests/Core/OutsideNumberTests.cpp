// Numbers from outside text read as the framework's reader read them before, for every value the
// program writes and for the spellings hand-made or damaged files hold; where that reader cut digits
// off or judged a number by its exponent alone, the digits now mean what they say.

#include "Core/OutsideNumber.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

TEST (OutsideNumber, ReadsTheNumberAtTheStartOfTheText)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* text;
        double value;
    };
    const Case cases[] = {
        // As the program writes numbers.
        { "150.0", 150.0 },
        { "0.699999988079071", 0.699999988079071 },
        { "-0.300000011920929", -0.300000011920929 },
        { "0.0", 0.0 },
        { "-0.0", -0.0 },
        { "3.900815954693826e-6", 3.900815954693826e-6 },
        { "1.401298464324817e-45", 1.401298464324817e-45 },
        { "3.402823466385289e38", 3.402823466385289e38 },
        { "nan", nan },

        // White space, signs and what follows the number.
        { " -1.5e3", -1500.0 },
        { "\t\n\r\v\f7", 7.0 },
        { "+5", 5.0 },
        { "+-5", 0.0 },
        { "-+5", 0.0 },
        { "--5", 0.0 },
        { "12.5abc", 12.5 },
        { "1.2.3e4", 1.2 },
        { "1,5", 1.0 },
        { "50%", 50.0 },

        // No number.
        { "", 0.0 },
        { "abc", 0.0 },
        { ".", 0.0 },
        { "-", 0.0 },
        { ".e5", 0.0 },
        { "e5", 0.0 },
        { "0x10", 0.0 },

        // Points and exponents.
        { ".5e-3", 0.0005 },
        { "1.e5", 1.0e5 },
        { "2E+7", 2.0e7 },
        { "1e", 1.0 },
        { "5e+", 5.0 },
        { "1e0000000000000000005", 1.0e5 },
        { "00000000000000000000000000001.5", 1.5 },

        // Spellings of not a number and infinity, in any letter case, whatever follows.
        { "NaN", nan },
        { "-nan", nan },
        { "nanx", nan },
        { "inf", inf },
        { "-INF", -inf },
        { "Infinity", inf },
        { "na", 0.0 },
        { "in", 0.0 },

        // Beyond the range of a double, however long the exponent (found by fuzzing the preset file).
        { "1e309", inf },
        { "3.4e3800029802322", inf },
        { "-2e99999999999", -inf },
        { "1e-99999999999", 0.0 },
        { "1e-330", 0.0 },
        { " +0.5e+0000000000000123456789012x", inf },

        // Where the digits now decide (the framework's reader gave infinity, zero or a cut-off value).
        { "0e400", 0.0 },
        { "0.001e310", 1.0e307 },
        { "0.0000000000000000000001", 1.0e-22 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text).quoted().toStdString());
        const auto value = OutsideNumber::read (c.text);
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (value));
        else
            EXPECT_TRUE (sameBits (value, c.value)) << value << " instead of " << c.value;
    }
}

// Every float the program may write, widened to double in the framework's numeric form, reads back
// as that float once narrowed (as every value is), and the double read is written as the same text:
// a state restores bit for bit and saves again byte for byte.
TEST (OutsideNumber, EveryWrittenFloatReadsBack)
{
    int checked = 0;
    for (juce::uint64 bits = 0; bits <= 0xffffffffu; bits += 16411)
    {
        float f;
        const auto pattern = (juce::uint32)bits;
        std::memcpy (&f, &pattern, sizeof (f));
        if (!std::isfinite (f))
            continue;

        const auto text = juce::var ((double)f).toString();
        const auto value = OutsideNumber::read (text);
        const auto narrowed = (float)value;
        ASSERT_EQ (std::memcmp (&narrowed, &f, sizeof (f)), 0) << text;
        ASSERT_EQ (juce::var (value).toString(), text);
        ++checked;
    }
    EXPECT_GT (checked, 200000);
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

    const auto feedbackBefore = processor.getValueTreeState().getRawParameterValue ("feedback")->load();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*document, block);
    processor.setStateInformation (block.getData(), (int)block.getSize());

    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("feedback")->load(), feedbackBefore);
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("drive")->load(), 0.0f);
    EXPECT_EQ (processor.getTapValue ("tap2Level"), 0.0f);
}
