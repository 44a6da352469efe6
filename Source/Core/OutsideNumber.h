#pragma once

#include <juce_core/juce_core.h>

// Numbers in text that came from outside the program: the "value" attributes of a host state block
// or a preset file, and a value typed for a parameter.
//
// The framework reads a number's exponent into an int without a limit, so an exponent of ten or more
// digits ("3.4e3800029802322") overflows inside its reader, which is undefined behaviour and in
// practice gives an arbitrary number. Such an exponent stands for infinity (or zero) whatever its
// digits, so it is read as the largest exponent of the same sign that fits; everything else is read
// exactly as the framework reads it.
namespace OutsideNumber
{
// String::getDoubleValue of the text, with an overlong exponent limited.
double read (const juce::String& text);

// The text with an overlong exponent limited, unchanged otherwise: for text the framework goes on
// to read itself.
juce::String withSafeExponent (const juce::String& text);
} // namespace OutsideNumber
