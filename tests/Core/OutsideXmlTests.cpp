// Outside XML is refused where the framework's parser would hang, exhaust the stack or read past the
// text, or where it is not well-formed; every document the program itself writes still parses. Most
// of the refusals below were found by fuzzing the state block and the preset file.

#include "Core/KestrovaAudioProcessor.h"
#include "Core/OutsideXml.h"
#include "Core/PluginState.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int levels, const juce::String& openTag, const juce::String& closeTag)
{
    return "<?xml version=\"1.0\"?>\n" + juce::String::repeatedString (openTag, levels) +
           juce::String::repeatedString (closeTag, levels);
}

juce::MemoryBlock envelope (const void* text, size_t length)
{
    juce::MemoryBlock block;
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32)0x21324356),
                                    juce::ByteOrder::swapIfBigEndian ((juce::uint32)length) };
    block.append (header, sizeof (header));
    block.append (text, length);
    block.append ("", 1);
    return block;
}
} // namespace

TEST (OutsideXml, RefusesWhatTheParserCannotTakeAndKeepsEverythingElse)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parses;
    };
    const Case cases[] = {
        { "a processing instruction followed by text inside an element (the parser never returns)", "<r>\r<?.\r?>.\r",
          false },
        { "the same inside a preset", "<KestrovaPreset name=\"a\"><?x?>text</KestrovaPreset>", false },
        { "200000 levels of nesting (the parser exhausts the stack)", nested (200000, "<a>", "</a>"), false },
        { "one level more than allowed", nested (OutsideXml::maxDepth + 1, "<a>", "</a>"), false },
        { "quoted markup cannot hide a level", nested (OutsideXml::maxDepth + 1, "<a x=\"/>\" y='>'>", "</a>"), false },
        { "as deep as allowed", nested (OutsideXml::maxDepth, "<a>", "</a>"), true },
        { "many siblings are not depth",
          "<r>" + juce::String::repeatedString ("<PARAM id=\"x\" value=\"1\"/>", 500) + "</r>", true },
        { "declaration, comments and character data",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <a><a> -->\n<r><![CDATA[<<<]]><b/></r>", true },
        { "not XML at all", "hello", false },
        { "a processing instruction behind a stray '/' in a tag (the parser never returns)",
          "<r><PARAM id=\"a\" value=\"1\"/<?xml version=\"1.0\"?>.0\"/></r>", false },
        { "a quoted stray text in a tag cannot hide a level (the parser exhausts the stack)",
          "<r>" + juce::String::repeatedString ("<a \"<b>\" />", 300000) + "</r>", false },
        { "an incomplete character reference cannot move a closing quote (the parser skips it)",
          "<r>" + juce::String::repeatedString ("<a x=\"&#x\"/>\" >", 300000) + "</r>", false },
        { "an incomplete character reference at the end of the text", "<r a=\"&#x", false },
        { "a document type declaration", "<!DOCTYPE r [<!ENTITY e \"&e;\">]><r>&e;</r>", false },
        { "an attribute twice in an element", "<r><PARAM id=\"a\" value=\"1\" id=\"b\"/></r>", false },
        { "a reference to no character", "<r a=\"&#0;\"/>", false },
        { "a reference to half a surrogate pair", "<r>&#xD800;</r>", false },
        { "a lone ampersand", "<r>fish & chips</r>", false },
        { "character references of every kind",
          "<r a=\"&amp;&lt;&gt;&quot;&apos;&#13;&#x1F600;\" b='\"'>&#10;&#1114111;x&gt;y</r>", true },
        { "whatever follows the document element is not read", "<r/>\n<?x?><!DOCTYPE", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (OutsideXml::parse (c.text) != nullptr, c.parses);
    }
}

TEST (OutsideXml, StateBlocksAreScreenedAndTheProgramsOwnStillRestore)
{
    KestrovaAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_NE (PluginState::readDocument (saved.getData(), (int)saved.getSize()), nullptr);

    // Text that is not valid UTF-8: a lead byte promising more bytes than follow (the parser read
    // past the end of such text).
    const char invalidUtf8[] = "<PARAMETERS><PARAM id=\"feedback\" value=\"1\"/>\xf4</PARAMETERS>";
    const auto broken = envelope (invalidUtf8, sizeof (invalidUtf8) - 1);
    EXPECT_EQ (PluginState::readDocument (broken.getData(), (int)broken.getSize()), nullptr);

    const auto before = processor.parameters.getRawParameterValue ("feedback")->load();
    processor.setStateInformation (broken.getData(), (int)broken.getSize());
    EXPECT_EQ (processor.parameters.getRawParameterValue ("feedback")->load(), before);

    const auto hanging = juce::String ("<PARAMETERS><?x?>text</PARAMETERS>");
    const auto hangingBlock = envelope (hanging.toRawUTF8(), hanging.getNumBytesAsUTF8());
    processor.setStateInformation (hangingBlock.getData(), (int)hangingBlock.getSize());
    EXPECT_EQ (processor.parameters.getRawParameterValue ("feedback")->load(), before);
}

TEST (OutsideXml, DecodesFileBytesAsTheFrameworkDoesWithoutReadingPastThem)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String text;
    };
    const Case cases[] = {
        { "nothing", "", "" },
        { "a lone UTF-8 byte order mark (the framework read one byte past it)", "\xef\xbb\xbf", "" },
        { "UTF-8 after its mark", "\xef\xbb\xbf<r a=\"\xc3\xa9\"/>", juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"/>") },
        { "UTF-16 little-endian by its mark", std::string ("\xff\xfe<\0r\0/\0>\0", 10), "<r/>" },
        { "not UTF-8: Windows-1252", "caf\xe9", juce::String::fromUTF8 ("caf\xc3\xa9") },
        { "a truncated multi-byte sequence at the end", "ab\xf0\x9f", juce::String::fromUTF8 ("ab\xc3\xb0\xc5\xb8") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An exact-size heap copy, so that the sanitizer build sees any read past the bytes.
        const auto exact = std::make_unique<char[]> (std::max<size_t> (c.bytes.size(), 1));
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());
        EXPECT_EQ (OutsideXml::decodeText (exact.get(), c.bytes.size()), c.text);
    }
}
