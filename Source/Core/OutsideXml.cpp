#include "Core/OutsideXml.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace OutsideXml
{
namespace
{
// A well-formedness check of the text the parser is about to read, stricter than the parser and
// never recursive. Where the text is well-formed, the parser walks exactly the structure checked
// here, so its weak spots cannot be reached: no processing instruction but the declaration and no
// document type declaration (whose entities expand recursively); every '&' starts a complete
// reference (an incomplete numeric one makes the parser skip the character after it, which can be
// a closing quote or the end of the text); no '<' inside an attribute value and no attribute twice
// in one element (the parameter tree keeps both copies, and a save writes only one of them); and
// no deeper nesting than maxDepth. Markup is ASCII, so the UTF-8 bytes are scanned directly.
// Nothing after the document element is checked: the parser does not read it.
class WellFormedness
{
public:
    explicit WellFormedness (std::string_view textToCheck) : text (textToCheck) {}

    bool check()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            const auto end = text.find ("?>", pos);
            if (end == npos)
                return false;
            pos = end + 2;
        }

        for (;;)
        {
            skipSpace();
            if (!startsWith ("<!--"))
                break;
            if (!skipPast ("-->", 4))
                return false;
        }

        // The document element; a document type declaration, a processing instruction or text
        // before it is refused here.
        if (!(startsWith ("<") && isNameStart (peek (1))))
            return false;

        auto isEmpty = false;
        if (!startTag (isEmpty))
            return false;
        return isEmpty || content();
    }

private:
    static constexpr auto npos = std::string_view::npos;

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isDigit (char c) { return c >= '0' && c <= '9'; }
    static bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isNameStart (char c) { return isLetter (c) || c == '_' || c == ':'; }
    static bool isNameChar (char c) { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    static int hexDigit (char c)
    {
        if (isDigit (c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    char peek (size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    bool startsWith (std::string_view s) const { return text.substr (pos).substr (0, s.size()) == s; }

    void skipSpace()
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    }

    bool skipPast (std::string_view closing, size_t openingLength)
    {
        const auto end = text.find (closing, pos + openingLength);
        if (end == npos)
            return false;
        pos = end + closing.size();
        return true;
    }

    bool name (std::string_view& result)
    {
        const auto start = pos;
        if (!isNameStart (peek()))
            return false;
        while (isNameChar (peek()))
            ++pos;
        result = text.substr (start, pos - start);
        return true;
    }

    // At '&': "&name;" or a numeric reference to a character XML allows.
    bool reference()
    {
        ++pos;
        if (peek() != '#')
        {
            std::string_view entity;
            if (!name (entity) || peek() != ';')
                return false;
            ++pos;
            return true;
        }

        ++pos;
        const auto hex = peek() == 'x';
        if (hex)
            ++pos;

        const auto maxDigits = hex ? 6 : 7;
        long code = 0;
        auto digits = 0;
        for (; digits < maxDigits; ++digits)
        {
            const auto digit = hex ? hexDigit (peek()) : (isDigit (peek()) ? peek() - '0' : -1);
            if (digit < 0)
                break;
            code = code * (hex ? 16 : 10) + digit;
            ++pos;
        }
        if (digits == 0 || peek() != ';')
            return false;
        ++pos;

        const auto isSurrogate = code >= 0xd800 && code <= 0xdfff;
        return code > 0 && code <= 0x10ffff && !isSurrogate;
    }

    bool attributeValue()
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;
        while (pos < text.size() && text[pos] != quote)
        {
            if (text[pos] == '<')
                return false;
            if (text[pos] == '&')
            {
                if (!reference())
                    return false;
            }
            else
                ++pos;
        }
        if (pos >= text.size())
            return false;
        ++pos;
        return true;
    }

    // At '<' followed by a name.
    bool startTag (bool& isEmpty)
    {
        ++pos;
        std::string_view tag;
        if (!name (tag))
            return false;

        attributeNames.clear();
        for (;;)
        {
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                isEmpty = true;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                isEmpty = false;
                return true;
            }

            std::string_view attribute;
            if (!name (attribute))
                return false;
            for (const auto& seen : attributeNames)
                if (seen == attribute)
                    return false;
            attributeNames.push_back (attribute);

            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (!attributeValue())
                return false;
        }
    }

    // After the document element's start tag, up to its end tag. The parser takes an end tag as
    // everything up to the next '>', whatever its name, and so does this.
    bool content()
    {
        auto depth = 1;
        while (depth > 0)
        {
            if (pos >= text.size())
                return false;

            const auto c = text[pos];
            if (c == '&')
            {
                if (!reference())
                    return false;
            }
            else if (c != '<')
                ++pos;
            else if (startsWith ("<!--"))
            {
                if (!skipPast ("-->", 4))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (!skipPast ("]]>", 9))
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (!skipPast (">", 2))
                    return false;
                --depth;
            }
            else
            {
                if (!isNameStart (peek (1)))
                    return false;
                auto isEmpty = false;
                if (!startTag (isEmpty))
                    return false;
                if (!isEmpty && ++depth > maxDepth)
                    return false;
            }
        }
        return true;
    }

    std::string_view text;
    size_t pos = 0;
    std::vector<std::string_view> attributeNames;
};

bool isValidUtf8 (const char* bytes, size_t numBytes)
{
    return juce::CharPointer_UTF8::isValidString (bytes, (int)numBytes);
}

// The bytes followed by zeros, as many as the longest UTF-8 sequence, so that the framework's text
// functions stop inside the copy whatever the bytes' last sequence claims.
juce::MemoryBlock paddedCopy (const void* data, size_t numBytes)
{
    constexpr size_t padding = 8;
    juce::MemoryBlock copy (numBytes + padding, true);
    if (numBytes > 0)
        copy.copyFrom (data, 0, numBytes);
    return copy;
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    const std::string_view bytes{ text.toRawUTF8(), text.getNumBytesAsUTF8() };
    if (!isValidUtf8 (bytes.data(), bytes.size()) || !WellFormedness (bytes).check())
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes)
{
    if (bytes == nullptr || numBytes <= 0)
        return nullptr;
    const auto copy = paddedCopy (bytes, (size_t)numBytes);
    const auto* text = static_cast<const char*> (copy.getData());
    if (!isValidUtf8 (text, (size_t)numBytes))
        return nullptr;
    return parse (juce::String::fromUTF8 (text, numBytes));
}

juce::String decodeText (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};
    const auto clamped = std::min (numBytes, (size_t)std::numeric_limits<int>::max() - 16);
    const auto copy = paddedCopy (data, clamped);
    return juce::String::createStringFromData (copy.getData(), (int)clamped);
}
} // namespace OutsideXml
