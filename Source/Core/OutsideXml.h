#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML text that came from outside the program: a host state block or a user preset file.
//
// The framework's parser takes almost any text and has weak spots that such text can reach: it never
// returns from a processing instruction followed by text inside an element; it recurses once per
// level of nesting until the thread's stack runs out; it expands the entities of a document type
// declaration by rules of its own; after an incomplete character reference it skips one character, which
// can be the end of the text; and it reads past the end of text that is not valid UTF-8. The
// documents the program reads are plain well-formed UTF-8 XML of a handful of levels, so only text
// that is well-formed in that plain sense (no document type declaration, no processing instruction
// but the XML declaration, no attribute twice in an element, at most maxDepth levels) reaches the
// parser; anything else is refused, as text that does not parse is.
namespace OutsideXml
{
// Deeper nesting than any document the program reads by far, and shallow enough for any thread.
inline constexpr int maxDepth = 32;

// The document element, or nothing when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The same for UTF-8 bytes: nothing when they are not valid UTF-8 (the text ends at a zero byte).
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes);

// Bytes decoded as the framework decodes a file's text (UTF-16 or UTF-8 by their byte order marks,
// valid UTF-8 as it is, anything else as Windows-1252). The framework's decoder can read past the
// end of the bytes (after a lone byte order mark, or in a truncated multi-byte sequence), so it is
// given a copy followed by zero bytes.
juce::String decodeText (const void* data, size_t numBytes);
} // namespace OutsideXml
