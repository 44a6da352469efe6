#pragma once

// What the parser fuzzers and their corpus tests do with one input: whatever the bytes, the call
// returns. A fault shows as a crash, a sanitizer report, or a broken promise, which is returned as
// a description (empty when every promise held).

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ParserExercises
{
// The bytes as a host state block: restored into a processor that starts from the default
// settings; the state saved afterwards must be whole (a document with the 32 tap values) and must
// restore to itself; a short block is then processed with whatever was restored.
juce::String stateBlock (const void* data, size_t size);

// The bytes as a user preset file's contents: read; when they hold a preset, its values are numbers, it is
// written and read back unchanged, and it is loaded, compared, matched and saved (to no folder)
// through the preset library, leaving every parameter within its range.
juce::String presetFile (const void* data, size_t size);

// tests/fixtures/fuzz/<parser>/<kind>: "seeds" (the seed corpus) or "regressions" (inputs that
// once failed). Every file directly in it, in name order.
juce::Array<juce::File> corpusFiles (const juce::String& parser, const juce::String& kind);
} // namespace ParserExercises
