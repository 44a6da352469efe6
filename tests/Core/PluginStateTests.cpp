#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::MemoryBlock saveState (KestrovaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    // Skips the 8 header bytes and drops the closing zero as well, hence 9: a block of 109 bytes
    // holds 100 bytes of text. The block must be at least 9 bytes long.
    return juce::String::fromUTF8 (bytes + 8, (int)block.getSize() - 9);
}

juce::MemoryBlock envelope (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::XmlElement dummy ("x");
    auto utf8 = xmlText.toRawUTF8();
    // The length counts UTF-8 bytes, not characters, and leaves out the closing zero, just as in a
    // saved block.
    const auto n = (uint32_t)std::strlen (utf8);
    block.append ("VC2!", 4);
    const uint32_t le = juce::ByteOrder::swapIfBigEndian (n);
    block.append (&le, 4);
    block.append (utf8, n);
    block.append ("\0", 1);
    return block;
}

// Everything a host would notice: all parameter values and all tap values.
std::vector<float> snapshot (KestrovaAudioProcessor& processor)
{
    // Parameters come first, then taps, both in a fixed order, so two snapshots can be compared
    // element by element. A NaN in either would make them unequal, since NaN differs from itself.
    std::vector<float> values;
    for (auto* id : ParamIDs::all)
        values.push_back (processor.getValueTreeState().getRawParameterValue (id)->load());
    for (const auto& id : TapValueIds::all())
        values.push_back (processor.getTapValue (id));
    return values;
}

void setParam (KestrovaAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    // Hosts set normalised values, so the plain value is converted first; the conversion also
    // snaps it to the parameter's legal steps.
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace

TEST (PluginState, EnvelopeAndDocumentLayout)
{
    KestrovaAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t)block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<PARAM id=\"tap1TimeMs\" value=\"150.0\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"tap1Level\" value=\"0.699999988079071\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"tap1Pan\" value=\"-0.300000011920929\"/>"));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // The parameters, "TapStates", the other A/B slot, and the controller map last.
    EXPECT_EQ (xml->getNumChildElements(), ParamIDs::count + 3);
    EXPECT_EQ (xml->getChildElement (ParamIDs::count + 1)->getTagName(), "ABCompare");
    EXPECT_EQ (xml->getChildElement (ParamIDs::count + 2)->getTagName(), "MidiMap");

    auto* tapStates = xml->getChildElement (ParamIDs::count);
    ASSERT_NE (tapStates, nullptr);
    EXPECT_EQ (tapStates->getTagName(), "TapStates");
    ASSERT_EQ (tapStates->getNumChildElements(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (tapStates->getChildElement (i)->getStringAttribute ("id"), TapValueIds::all()[i]);
}

TEST (PluginState, RoundTripBetweenProcessors)
{
    KestrovaAudioProcessor source;
    setParam (source, ParamIDs::feedback, 1.1f);
    setParam (source, ParamIDs::reverbMode, 1.0f);
    setParam (source, ParamIDs::noteDivision, 7.0f);
    source.setTapValue ("tap8Enabled", 1.0f);
    // Snapshots are compared exactly, so a value with many digits shows whether the text form
    // keeps the whole float.
    source.setTapValue ("tap3Level", 0.123456f);
    source.setTapValue ("tap5Pan", -0.77f);

    KestrovaAudioProcessor target;
    const auto block = saveState (source);
    target.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (snapshot (target), snapshot (source));

    // A restore brings back a tap switched off after the save.
    source.setTapValue ("tap8Enabled", 0.0f);
    source.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (source.getTapValue ("tap8Enabled"), 1.0f);
}

// A host sets a parameter to some raw value, then restores a state taken before: it must read back
// exactly the restored value, also when its raw value meant the same as the restored one (a switch
// left at 0.687 is "on", like the 1 restored, yet the host must see 1).
TEST (PluginState, RestoreLeavesEveryRawValueAtTheRestoredValue)
{
    KestrovaAudioProcessor processor;
    // One switch is saved on and one off, so the loop meets both positions.
    setParam (processor, ParamIDs::toneOn, 1.0f);
    setParam (processor, ParamIDs::pingPong, 0.0f);
    const auto block = saveState (processor);

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        ASSERT_NE (parameter, nullptr);
        // The normalised value, on the same scale as the raw values below.
        const auto saved = parameter->getValue();
        // Two values lie on each side of a switch's middle, so whichever position was saved, some
        // of them mean the same and some the opposite.
        for (const float raw : { 0.3137f, 0.6873f, 0.02f, 0.98f })
        {
            SCOPED_TRACE (parameter->paramID + " at " + juce::String (raw));
            parameter->setValueNotifyingHost (raw);
            processor.setStateInformation (block.getData(), (int)block.getSize());
            EXPECT_NEAR (parameter->getValue(), saved, 1e-6f);
        }
    }
}

TEST (PluginState, SecondSaveHoldsExactlyOneTapStates)
{
    KestrovaAudioProcessor processor;
    auto first = saveState (processor);
    // Restoring first matters: the document just read already holds a TapStates, and the next save
    // must not put a second one beside it.
    processor.setStateInformation (first.getData(), (int)first.getSize());
    processor.setTapValue ("tap2TimeMs", 777.0f);

    auto second = saveState (processor);
    // The first and last occurrence coincide when there is one. The restore below then shows that
    // this one carries the new 777, not the value from the first save.
    EXPECT_EQ (xmlTextOf (second).indexOf ("<TapStates"), xmlTextOf (second).lastIndexOf ("<TapStates"));

    KestrovaAudioProcessor other;
    other.setStateInformation (second.getData(), (int)second.getSize());
    EXPECT_EQ (other.getTapValue ("tap2TimeMs"), 777.0f);
}

TEST (PluginState, ANaNTapValueIsSavedAsTextThatReadsBackAsNaN)
{
    KestrovaAudioProcessor processor;
    processor.setTapValue ("tap5TimeMs", std::numeric_limits<float>::quiet_NaN());

    const auto saved = saveState (processor);
    EXPECT_TRUE (xmlTextOf (saved).contains ("<PARAM id=\"tap5TimeMs\" value=\"nan\"/>"));

    KestrovaAudioProcessor other;
    other.setStateInformation (saved.getData(), (int)saved.getSize());
    // NaN is not equal to itself, so an equality check could not confirm it.
    EXPECT_TRUE (std::isnan (other.getTapValue ("tap5TimeMs")));
}

TEST (PluginState, TapsRestoreBeforeParametersAndPartialDocuments)
{
    struct Case
    {
        const char* name;
        const char* xml;
        // The values expected after the restore. On, 550 ms and 0.5 are what a new processor has,
        // so they stand wherever the document gives nothing usable.
        float tap3Enabled, tap3TimeMs, feedback;
    };
    // A tap switch is on only above 0.5, so 0.5 is off and 0.51 on. In the row with two tap lists
    // the lower-case one comes first and counts: its FOO child, the child without an id and the
    // unknown tap99Level are passed over, 42 is taken, and the 43 in the second list is not read.
    // 1e999 is too large for a float or a double and so counts as non-finite.
    const Case cases[] = {
        { "enabled 0.5 is off",
          "<PARAMETERS><TapStates><PARAM id=\"tap3Enabled\" value=\"0.5\"/></TapStates></PARAMETERS>", 0.0f, 550.0f,
          0.5f },
        { "enabled 0.51 is on, params without taps",
          "<PARAMETERS><PARAM id=\"feedback\" value=\"0.9\"/><TapStates><PARAM id=\"tap3Enabled\" "
          "value=\"0.51\"/></TapStates></PARAMETERS>",
          1.0f, 550.0f, 0.9f },
        { "no TapStates keeps taps", "<PARAMETERS><PARAM id=\"feedback\" value=\"1.2\"/></PARAMETERS>", 1.0f, 550.0f,
          1.2f },
        { "only the first TapStates is read, other children skipped",
          "<PARAMETERS><tapstates><FOO id=\"tap3TimeMs\" value=\"9\"/><PARAM id=\"tap3TimeMs\" "
          "value=\"42\"/><PARAM value=\"1\"/><PARAM id=\"tap99Level\" value=\"1\"/></tapstates><TapStates><PARAM "
          "id=\"tap3TimeMs\" value=\"43\"/></TapStates></PARAMETERS>",
          1.0f, 42.0f, 0.5f },
        { "missing value reads 0, text reads 0",
          "<PARAMETERS><TapStates><PARAM id=\"tap3TimeMs\"/><PARAM id=\"tap3Enabled\" "
          "value=\"on\"/></TapStates></PARAMETERS>",
          0.0f, 0.0f, 0.5f },
        { "non-finite parameter values are ignored",
          "<PARAMETERS><PARAM id=\"feedback\" value=\"nan\"/><PARAM id=\"feedback\" value=\"1e999\"/></PARAMETERS>",
          1.0f, 550.0f, 0.5f },
        { "non-finite values are ignored under any tag (the tree reads every child that names a parameter)",
          "<PARAMETERS><PARAv0M id=\"feedback\" value=\"nan0.25\"/></PARAMETERS>", 1.0f, 550.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each row keeps one document's values from showing up as the defaults
        // of the next.
        KestrovaAudioProcessor processor;
        const auto block = envelope (c.xml);
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (processor.getTapValue ("tap3Enabled"), c.tap3Enabled);
        EXPECT_EQ (processor.getTapValue ("tap3TimeMs"), c.tap3TimeMs);
        const float feedback = processor.getValueTreeState().getRawParameterValue (ParamIDs::feedback)->load();
        EXPECT_TRUE (std::isfinite (feedback));
        EXPECT_NEAR (feedback, c.feedback, 1e-6f);
    }
}

TEST (PluginState, UnreadableBlocksChangeNothing)
{
    KestrovaAudioProcessor reference;
    const auto valid = saveState (reference);

    // Copies the valid block and replaces only bytes 4 to 7, the length; -5 is stored as its
    // unsigned bit pattern, 4294967291.
    auto withLength = [&] (int32_t n)
    {
        auto b = valid;
        const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t)n);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &le, 4);
        return b;
    };
    auto withMagic = [&] (const char* magic)
    {
        auto b = valid;
        std::memcpy (b.getData(), magic, 4);
        return b;
    };

    // The rows break one layer at a time: too few bytes, a wrong mark, a length of zero or below,
    // then a sound envelope around a wrong root tag, unclosed XML or plain text.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock (valid.getData(), 8),
        juce::MemoryBlock(),
        withMagic ("VC2?"),
        withLength (0),
        withLength (-5),
        envelope ("<NOTPARAMETERS><TapStates><PARAM id=\"tap1Enabled\" value=\"0\"/></TapStates></NOTPARAMETERS>"),
        envelope ("<PARAMETERS><TapStates><PARAM id=\"tap1Enabled\" value=\"0\"/>"),
        envelope ("not xml at all"),
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE ((int)i);
        KestrovaAudioProcessor processor;
        // The valid block holds the default feedback of 0.5, so moving it to 0.8 makes a restore
        // that wrongly went through visible in the snapshot.
        setParam (processor, ParamIDs::feedback, 0.8f);
        const auto before = snapshot (processor);
        processor.setStateInformation (cases[i].getData(), (int)cases[i].getSize());
        EXPECT_EQ (snapshot (processor), before);
    }
}

TEST (PluginState, LengthLargerThanDataParsesWhatIsPresent)
{
    KestrovaAudioProcessor source;
    source.setTapValue ("tap1TimeMs", 99.0f);
    auto block = saveState (source);
    // Far more than the block holds, so the reader has to limit itself to the size it was passed
    // and still find the whole document.
    const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t)1000000);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &le, 4);

    KestrovaAudioProcessor target;
    target.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (target.getTapValue ("tap1TimeMs"), 99.0f);
}

TEST (PluginState, MutatedAndTruncatedBlocksNeverCrash)
{
    KestrovaAudioProcessor source;
    const auto valid = saveState (source);
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    juce::Random random (20261213);
    // One processor takes all the blocks in turn, so each restore starts from whatever the earlier
    // ones left behind.
    KestrovaAudioProcessor target;

    for (int i = 0; i < 3000; ++i)
    {
        auto block = valid;
        auto* bytes = static_cast<uint8_t*> (block.getData());
        // Gives 1 to 8 overwritten bytes, since nextInt leaves out its upper bound. They can fall
        // on the header, the XML or the closing zero.
        const int mutations = 1 + random.nextInt (8);
        for (int m = 0; m < mutations; ++m)
            bytes[random.nextInt ((int)block.getSize())] = (uint8_t)random.nextInt (256);

        // Every third block is also cut short; the + 1 lets the size run from 0 up to the full
        // length.
        const int size = (i % 3 == 0) ? random.nextInt ((int)block.getSize() + 1) : (int)block.getSize();
        target.setStateInformation (block.getData(), size);
    }

    for (const auto& value : snapshot (target))
        EXPECT_TRUE (std::isfinite (value) || std::isnan (value) == false);

    // A known state restored after the storm gives exactly its values back.
    target.setStateInformation (valid.getData(), (int)valid.getSize());
    EXPECT_EQ (snapshot (target), snapshot (source));
}
