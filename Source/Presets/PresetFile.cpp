#include "Presets/PresetFile.h"

#include "Core/OutsideNumber.h"
#include "Core/OutsideXml.h"

#include <cmath>

namespace PresetFile
{
std::optional<Preset> fromXml (const juce::XmlElement& document)
{
    if (!document.hasTagName (rootTag))
        return std::nullopt;

    Preset preset;
    preset.name = document.getStringAttribute ("name");
    if (preset.name.isEmpty())
        return std::nullopt;

    for (auto* param : document.getChildIterator())
    {
        if (!param->hasTagName (paramTag))
            continue;

        // Narrowed first: a double beyond the float range would become infinite on the way.
        const auto value = (float)OutsideNumber::read (param->getStringAttribute ("value"));
        if (!std::isfinite (value))
            continue;

        preset.values.push_back ({ param->getStringAttribute ("id"), value });
    }
    return preset;
}

std::optional<Preset> read (const juce::File& file)
{
    // Decoded as the framework's reader decodes files (UTF-8 or UTF-16 by their marks, anything
    // else as Windows-1252), then screened: the folder may hold any file a user or a crash left.
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return std::nullopt;
    return fromText (OutsideXml::decodeText (bytes.getData(), bytes.getSize()));
}

std::optional<Preset> fromText (const juce::String& text)
{
    const auto document = OutsideXml::parse (text);
    if (document == nullptr)
        return std::nullopt;
    return fromXml (*document);
}

std::unique_ptr<juce::XmlElement> toXml (const Preset& preset)
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    document->setAttribute ("name", preset.name);

    for (const auto& v : preset.values)
    {
        auto* param = document->createNewChildElement (paramTag);
        param->setAttribute ("id", v.id);
        param->setAttribute ("value", (double)v.value);
    }
    return document;
}

bool write (const Preset& preset, const juce::File& file)
{
    // The temporary file is hidden and does not end in ".xml", so a listing of the folder never
    // takes a half-written document left by a crash for a preset.
    const auto temporary =
        file.getParentDirectory().getNonexistentChildFile ("." + file.getFileNameWithoutExtension(), ".tmp", false);
    juce::TemporaryFile tempFile (file, temporary);

    {
        juce::FileOutputStream out (tempFile.getFile());
        if (!out.openedOk())
            return false;

        toXml (preset)->writeTo (out);
        out.flush(); // on POSIX this also syncs the data to disk before the rename
        if (out.getStatus().failed())
            return false;
    }

    return tempFile.overwriteTargetFileWithTemporary();
}
} // namespace PresetFile
