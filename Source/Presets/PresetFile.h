#pragma once

#include "Presets/Preset.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The user preset file: a "KestrovaPreset" document whose "name" attribute is the preset's name,
// with one "PARAM" child (attributes "id" and "value") per value.
namespace PresetFile
{
inline constexpr const char* rootTag = "KestrovaPreset";
inline constexpr const char* paramTag = "PARAM";

// The preset a document holds, or nothing when the root tag is not "KestrovaPreset" (compared
// without regard to case) or the name is missing or empty. A PARAM without "id" gives an empty ID,
// one without a readable "value" gives 0; a value that is not a finite number is left out, so a
// damaged file can never hand NaN or infinity to a parameter or a tap.
std::optional<Preset> fromXml (const juce::XmlElement& document);

// Reads and parses a file; nothing when it does not parse, is refused as outside XML (see
// OutsideXml), or is not a preset (see fromXml).
std::optional<Preset> read (const juce::File& file);

// The same for a file's text.
std::optional<Preset> fromText (const juce::String& text);

// The document for a preset, values in list order, numbers in the double attribute form.
std::unique_ptr<juce::XmlElement> toXml (const Preset& preset);

// Writes the preset's document, in the default XML text format, to a temporary file beside the
// target and renames it into place, so the target is either the complete new document or left as
// it was. Returns whether the file was written.
bool write (const Preset& preset, const juce::File& file);
} // namespace PresetFile
