#include "Core/OutsideNumber.h"

namespace OutsideNumber
{
namespace
{
// Significant exponent digits that stay far from the int range in the framework's reader, even
// with the exponent it adds for mantissa digits beyond the significant ones. Any exponent of this
// many digits already means infinity or zero for a double.
constexpr int maxExponentDigits = 8;

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

using Position = juce::String::CharPointerType;

// The exponent's digits where the framework's reader would find them: after whitespace, a sign,
// digits with at most one point, and an 'e' or 'E' with its own sign. Sets begin == end when there
// is no exponent.
void findExponentDigits (Position p, Position& begin, Position& end)
{
    p.incrementToEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;

    auto pointSeen = false;
    for (;; ++p)
    {
        if (isDigit (*p))
            continue;
        if (*p == '.' && !pointSeen)
        {
            pointSeen = true;
            continue;
        }
        break;
    }

    begin = end = p;
    if (*p != 'e' && *p != 'E')
        return;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;

    begin = p;
    while (isDigit (*p))
        ++p;
    end = p;
}
} // namespace

juce::String withSafeExponent (const juce::String& text)
{
    const auto start = text.getCharPointer();
    auto begin = start, end = start;
    findExponentDigits (start, begin, end);

    // Leading zeros do not count, as in the framework's reader.
    auto p = begin;
    while (p != end && *p == '0')
        ++p;
    auto significantDigits = 0;
    for (; p != end; ++p)
        ++significantDigits;
    if (significantDigits <= maxExponentDigits)
        return text;

    return juce::String (start, begin) + juce::String::repeatedString ("9", maxExponentDigits) + juce::String (end);
}

double read (const juce::String& text)
{
    return withSafeExponent (text).getDoubleValue();
}
} // namespace OutsideNumber
