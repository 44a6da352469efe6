#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML text that came from outside the program: a host state block or a user preset file.
//
// The framework's parser has three weak spots that such text can hit: it never returns from a
// processing instruction followed by text inside an element; it recurses once per level of nesting
// until the thread's stack runs out; and it reads past the end of text that is not valid UTF-8. The
// documents the program reads have no processing instruction but the XML declaration, a handful of
// levels, and are UTF-8, so text that could hit one of these is refused, as text that does not
// parse is.
namespace OutsideXml
{
// Deeper nesting than any document the program reads by far, and shallow enough for any thread.
inline constexpr int maxDepth = 32;

// The document element, or nothing when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The same for UTF-8 bytes: nothing when they are not valid UTF-8 (the text ends at a zero byte).
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes);
} // namespace OutsideXml
