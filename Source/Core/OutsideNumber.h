#pragma once

#include <juce_core/juce_core.h>

// Numbers in text that came from outside the program: the "value" attributes of a host state block
// or a preset file, and a value typed for a parameter.
//
// The number at the start of the text, after white space: an optional sign, then "nan" or "inf"
// (any letter case, whatever follows), or decimal digits with at most one point and an optional
// exponent. Whatever follows the number is ignored; text without a number reads as 0. A number
// beyond the range of a double reads as infinity, one too small for it as zero, however long its
// exponent.
namespace OutsideNumber
{
double read (const juce::String& text);
} // namespace OutsideNumber
