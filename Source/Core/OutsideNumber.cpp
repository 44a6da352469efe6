#include "Core/OutsideNumber.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace OutsideNumber
{
namespace
{
bool isSpace (char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool startsWithWord (const char* p, const char* end, const char* lowerCaseWord)
{
    for (; *lowerCaseWord != 0; ++p, ++lowerCaseWord)
        if (p == end || (*p | 0x20) != *lowerCaseWord)
            return false;
    return true;
}

// Whether a number that std::from_chars found out of range is too large rather than too small:
// whether the power of ten of its first significant digit, exponent included, is positive. The
// digits are counted only as far as they can matter.
bool isTooLarge (const char* p, const char* end)
{
    constexpr long long limit = 1'000'000'000;
    long long power = 0;
    auto significant = false, point = false;
    for (; p != end; ++p)
    {
        if (*p == '.' && !point)
            point = true;
        else if (!isDigit (*p))
            break;
        else if (!significant && *p != '0')
        {
            significant = true;
            power += point ? 0 : 1;
        }
        else if (significant != point)
            power += point ? -1 : 1;
        power = std::clamp (power, -limit, limit);
    }

    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const auto negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        for (; p != end && isDigit (*p); ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), limit);
        exponent = negative ? -exponent : exponent;
    }
    return power + exponent > 0;
}
} // namespace

double read (const juce::String& text)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();

    while (p != end && isSpace (*p))
        ++p;
    auto negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';

    if (startsWithWord (p, end, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (startsWithWord (p, end, "inf"))
        return negative ? -infinity : infinity;
    // std::from_chars takes a sign of its own and spellings of its own; neither may follow here.
    if (p == end || !(isDigit (*p) || *p == '.'))
        return 0.0;

    auto value = 0.0;
    const auto result = std::from_chars (p, end, value);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec == std::errc::result_out_of_range)
        value = isTooLarge (p, end) ? infinity : 0.0;
    return negative ? -value : value;
}
} // namespace OutsideNumber
