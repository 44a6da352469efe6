#include "Core/OutsideXml.h"

#include <string_view>

namespace OutsideXml
{
namespace
{
// Follows the markup the way the parser will meet it: comments, character data and declarations
// are stepped over, quoted attribute values cannot end a tag, and every tag that is neither a
// closing nor an empty one opens a level. Markup is ASCII, so the UTF-8 bytes are scanned directly.
bool isSafeToParse (std::string_view text)
{
    using std::string_view;
    const auto npos = string_view::npos;

    size_t i = text.find_first_not_of (" \t\r\n");
    if (i == npos)
        return true;

    if (text.compare (i, 5, "<?xml") == 0)
    {
        const auto end = text.find ("?>", i);
        if (end == npos)
            return false;
        i = end + 2;
    }

    const auto stepOver = [&] (size_t from, string_view closing)
    {
        const auto end = text.find (closing, from);
        return end == npos ? text.size() : end + closing.size();
    };

    auto depth = 0;
    while ((i = text.find ('<', i)) != npos)
    {
        const auto rest = text.substr (i);
        if (rest.compare (0, 2, "<?") == 0)
            return false;

        if (rest.compare (0, 4, "<!--") == 0)
            i = stepOver (i + 4, "-->");
        else if (rest.compare (0, 9, "<![CDATA[") == 0)
            i = stepOver (i + 9, "]]>");
        else if (rest.compare (0, 2, "<!") == 0)
            i = stepOver (i + 2, ">");
        else if (rest.compare (0, 2, "</") == 0)
        {
            --depth;
            i = stepOver (i + 2, ">");
        }
        else
        {
            auto j = i + 1;
            char quote = 0;
            for (; j < text.size(); ++j)
            {
                const auto c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (text[j - 1] != '/' && ++depth > maxDepth)
                return false;
            i = j + 1;
        }
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (!isSafeToParse ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes)
{
    if (bytes == nullptr || numBytes <= 0 || !juce::CharPointer_UTF8::isValidString (bytes, numBytes))
        return nullptr;
    return parse (juce::String::fromUTF8 (bytes, numBytes));
}
} // namespace OutsideXml
