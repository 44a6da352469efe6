// Outside XML is read by a parser built for hostile input: text that is not plain well-formed XML, or
// is deeper, wider or longer than any document the program reads, is refused without a crash, and
// the documents the program writes read as the same tree the framework's parser makes of them. Some
// of the hostile cases below were found by fuzzing the state block and the preset file.

#include "Core/OutsideXml.h"
#include "Core/PluginState.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "support/ParserExercises.h"

#include <gtest/gtest.h>

namespace
{
// With 2 levels of "<a>" this gives "<a><a></a></a>": all the opening tags come first, then all
// the closing ones.
juce::String nested (int levels, const juce::String& openTag, const juce::String& closeTag)
{
    return juce::String::repeatedString (openTag, levels) + juce::String::repeatedString (closeTag, levels);
}

// The index makes each name unique (a0, a1, a2), so a refusal comes from the count and not from
// the rule against an attribute given twice.
juce::String manyAttributes (int count)
{
    juce::String text ("<r");
    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"" << i << "\"";
    return text + "/>";
}

// Each entity ten times the one before: nine levels make 10^9 copies of "lol".
juce::String entityExpansion()
{
    // The text itself stays small: nine declarations of ten references each, and one reference to
    // lol9 in the body. Only a parser that expands entities would meet the huge result.
    juce::String text ("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">");
    for (int level = 1; level < 10; ++level)
        text << "<!ENTITY lol" << level << " \""
             << juce::String::repeatedString ("&lol" + juce::String (level - 1) + ";", 10) << "\">";
    return text + "]><lolz>&lol9;</lolz>";
}

// Builds by hand the layout that copyXmlToBinary produces: two little-endian 32-bit words, the
// text, and a zero byte. The second word is the length without that zero. copyXmlToBinary starts
// from an XmlElement, so it cannot be given raw text that is not valid UTF-8.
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

// The tree as one line of XML, for comparisons that print readably.
juce::String written (const juce::XmlElement& element)
{
    // With no header and no line breaks added, the result depends on the tree alone and can be
    // compared with a literal.
    return element.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}
} // namespace

TEST (OutsideXml, RefusesHostileAndMalformedTextAndReadsTheRest)
{
    struct Case
    {
        const char* what;
        // A std::string keeps its length, so a case can hold a zero byte in the middle. Such a
        // case must pass the length itself, as in 8 for "<r/>", the zero and "<<<".
        std::string bytes;
        juce::String tree; // as written back on one line; empty when the text is refused
    };
    const auto text = [] (const juce::String& s) { return s.toStdString(); };
    // Limits are tried on both sides: maxDepth levels are read and one more is refused, and
    // likewise for maxAttributes. An element without content is written as "<a/>", so the expected
    // tree for the deepest document takes one level fewer and puts "<a/>" inside the innermost
    // pair. For 3 levels, "<a><a></a></a>" becomes "<a><a><a/></a></a>". Other spellings are
    // evened out as well: "&#x1F600;" is expected back as "&#128512;".
    const Case cases[] = {
        // Refused.
        { "entity expansion", text (entityExpansion()), {} },
        { "a document type declaration", "<!DOCTYPE PARAMETERS><PARAMETERS/>", {} },
        { "an external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", {} },
        { "a recursive entity", "<!DOCTYPE r [<!ENTITY e \"&e;\">]><r>&e;</r>", {} },
        { "an entity never declared", "<r>&e;</r>", {} },
        { "100 000 levels of nesting", text (nested (100000, "<a>", "</a>")), {} },
        { "one level more than allowed", text (nested (OutsideXml::maxDepth + 1, "<a>", "</a>")), {} },
        { "an empty element one level too deep",
          text (nested (OutsideXml::maxDepth, "<a>", "</a>").replace ("<a></a>", "<a><b/></a>")),
          {} },
        { "invalid UTF-8: a lead byte without its continuation", "<r a=\"\xc3\"/>", {} },
        { "invalid UTF-8: an overlong encoding of '<'", "<r a=\"\xc0\xbc\"/>", {} },
        { "invalid UTF-8: an encoded surrogate", "<r>\xed\xa0\x80</r>", {} },
        { "invalid UTF-8: a lead byte at the very end", "<PARAMETERS/>\xf4", "<PARAMETERS/>" },
        { "a truncated document", "<PARAMETERS><TapStates><PARAM id=\"tap1Enabled\" value=\"0\"/>", {} },
        { "truncated inside a tag", "<r><PARAM id=\"a", {} },
        { "truncated inside a character reference", "<r a=\"&#x", {} },
        { "a huge attribute", "<r a=\"" + std::string (OutsideXml::maxBytes, 'x') + "\"/>", {} },
        { "more attributes than allowed", text (manyAttributes (OutsideXml::maxAttributes + 1)), {} },
        { "an attribute twice in an element", "<r><PARAM id=\"a\" value=\"1\" id=\"b\"/></r>", {} },
        { "a processing instruction after a stray '/' in a tag",
          "<r><PARAM id=\"a\" value=\"1\"/<?xml version=\"1.0\"?>.0\"/></r>",
          {} },
        { "quoted text in a tag", text ("<r>" + juce::String::repeatedString ("<a \"<b>\" />", 1000) + "</r>"), {} },
        { "a lone ampersand", "<r>fish & chips</r>", {} },
        { "a reference to no character", "<r a=\"&#0;\"/>", {} },
        { "a reference to half a surrogate pair", "<r>&#xD800;</r>", {} },
        { "a control character", "<r a=\"\x01\"/>", {} },
        { "an end tag that does not match", "<r><a></b></r>", {} },
        { "text before the document element", "x<r/>", {} },
        { "not XML at all", "hello", {} },
        { "nothing", "", {} },

        // Read.
        { "as deep as allowed", text (nested (OutsideXml::maxDepth, "<a>", "</a>")),
          nested (OutsideXml::maxDepth - 1, "<a>", "</a>").replace ("<a></a>", "<a><a/></a>") },
        { "as many attributes as allowed", text (manyAttributes (OutsideXml::maxAttributes)),
          manyAttributes (OutsideXml::maxAttributes) },
        { "many siblings are not depth",
          text ("<r>" + juce::String::repeatedString ("<PARAM id=\"x\" value=\"1\"/>", 500) + "</r>"),
          "<r>" + juce::String::repeatedString ("<PARAM id=\"x\" value=\"1\"/>", 500) + "</r>" },
        { "declaration, comments, processing instructions and character data",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <a><a> -->\n<r><?x y?><![CDATA[<<<]]>\n <b/>z</r>",
          "<r>&lt;&lt;&lt;\n <b/>z</r>" },
        { "character references of every kind",
          "<r a=\"&amp;&lt;&gt;&quot;&apos;&#13;&#x1F600;\" b='\"'>&#10;&#1114111;x&gt;y</r>",
          juce::String::fromUTF8 ("<r a=\"&amp;&lt;&gt;&quot;'&#13;&#128512;\" b=\"&quot;\">\n&#1114111;x&gt;y</r>") },
        { "line ends inside an attribute are spaces, written ones are kept", "<r a=\"x\ny\" b=\"x&#10;y\"/>",
          "<r a=\"x y\" b=\"x&#10;y\"/>" },
        { "a byte order mark", "\xef\xbb\xbf<r/>", "<r/>" },
        { "whatever follows the document element is not read", "<r/>\n<?x?><!DOCTYPE", "<r/>" },
        { "the text ends at a zero byte", std::string ("<r/>\0<<<", 8), "<r/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = OutsideXml::parseUtf8 (c.bytes.data(), c.bytes.size());
        // A refused text gives a null document, which is turned into the empty string that marks
        // refusal in the table. A document that was read cannot be mistaken for it, since even an
        // empty element writes its tag.
        EXPECT_EQ (document == nullptr ? juce::String() : written (*document), c.tree);
    }
}

TEST (OutsideXml, TheProgramsOwnDocumentsReadAsTheFrameworksParserReadThem)
{
    for (const auto* parser : { "state", "preset" })
        for (const auto& file : ParserExercises::corpusFiles (parser, "seeds"))
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            juce::MemoryBlock data;
            ASSERT_TRUE (file.loadFileAsData (data));
            // State seeds are binary blocks with a header, while preset seeds are plain text, so
            // each kind needs its own reader on both sides of the comparison.
            const auto isState = juce::String (parser) == "state";
            const auto ours = isState ? PluginState::readDocument (data.getData(), (int)data.getSize())
                                      : OutsideXml::parse (OutsideXml::decodeText (data.getData(), data.getSize()));
            const auto framework = isState
                                       ? juce::AudioProcessor::getXmlFromBinary (data.getData(), (int)data.getSize())
                                       : juce::parseXML (data.toString());
            ASSERT_NE (ours, nullptr);
            ASSERT_NE (framework, nullptr);
            // Passing false makes the order of attributes count too, so the trees must agree in
            // more than their names and values.
            EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false));
        }
}

TEST (OutsideXml, AStateBlockThatIsNotValidUtf8ChangesNothing)
{
    KestrovaAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Shows that an intact block is read, so the null result further down is due to the bytes and
    // not to the way blocks are read here.
    EXPECT_NE (PluginState::readDocument (saved.getData(), (int)saved.getSize()), nullptr);

    // The stray byte sits inside the document element. The same byte after the closing tag would
    // not matter, because reading stops at the end of that element.
    const char invalidUtf8[] = "<PARAMETERS><PARAM id=\"feedback\" value=\"1\"/>\xf4</PARAMETERS>";
    // sizeof counts the literal's closing zero, which is taken off because envelope adds one of
    // its own.
    const auto broken = envelope (invalidUtf8, sizeof (invalidUtf8) - 1);
    EXPECT_EQ (PluginState::readDocument (broken.getData(), (int)broken.getSize()), nullptr);

    // setStateInformation returns nothing, so the parameter is the evidence. The refused text asks
    // for feedback 1 while a new processor has 0.5, so even a partly applied block would show.
    const auto before = processor.getValueTreeState().getRawParameterValue ("feedback")->load();
    processor.setStateInformation (broken.getData(), (int)broken.getSize());
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("feedback")->load(), before);
}

TEST (OutsideXml, DecodesFileBytesAsTheFrameworkDoesWithoutReadingPastThem)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String text;
    };
    // Bytes that are not valid UTF-8 are read as Windows-1252 throughout: the cut-off sequence F0
    // 9F becomes two characters, U+00F0 and U+0178, and is not dropped. The UTF-16 case gives its
    // length because half of its text bytes are zero: 2 for the mark and 2 for each of 4
    // characters make 10.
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
        // No zero byte is added after the copy, so decodeText has to rely on the size it is given.
        // For the empty case one char is allocated but the size passed is still 0.
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());
        EXPECT_EQ (OutsideXml::decodeText (exact.get(), c.bytes.size()), c.text);
    }
}
