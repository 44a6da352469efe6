#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// XML text that came from outside the program: a host state block or a user preset file.
//
// It is read with expat, a parser built for hostile input, straight into the framework's elements;
// the framework's own parser never sees it. The documents the program reads are plain UTF-8 XML of
// a handful of levels, so a document type declaration (and with it any entity but the five
// predefined ones) is refused, as are nesting deeper than maxDepth, an element with more than
// maxAttributes attributes, and text longer than maxBytes. Anything that is not well-formed XML is
// refused by expat itself: invalid UTF-8, an attribute twice in one element, a truncated document.
// Whatever follows the document element is not read, as with the framework's parser.
namespace OutsideXml
{
// Deeper nesting than any document the program reads by far, and shallow enough for any thread.
inline constexpr int maxDepth = 32;

// Hundreds of times the largest document the program writes; keeps the element tree a hostile
// document can make to a few tens of megabytes.
inline constexpr size_t maxBytes = 1 << 20;

// The framework's element adds each attribute after a search of the ones it has, so a limit keeps
// that search short; the program's elements have at most two.
inline constexpr int maxAttributes = 256;

// The document element, or nothing when the text does not parse or is refused.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The same for UTF-8 bytes; the text ends at a zero byte.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t numBytes);

// Bytes decoded as the framework decodes a file's text (UTF-16 or UTF-8 by their byte order marks,
// valid UTF-8 as it is, anything else as Windows-1252). The framework's decoder can read past the
// end of the bytes (after a lone byte order mark, or in a truncated multi-byte sequence), so it is
// given a copy followed by zero bytes.
juce::String decodeText (const void* data, size_t numBytes);
} // namespace OutsideXml
