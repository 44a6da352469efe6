/*
 * Stores one zoom value as an attribute of a single XML element and reads it back, with failures
 * ending in a plain return value rather than an error. Loading checks each step from the path to
 * the parsed number and gives 1.0 at the first one that fails. Saving builds a new document rather
 * than editing the old one, and the target is touched only by its last step.
 */
#include "Editor/ZoomPreference.h"

#include "Core/OutsideNumber.h"
#include "Core/OutsideXml.h"
#include "Editor/EditorZoom.h"

#include <cmath>

namespace
{
constexpr const char* rootTag = "KestrovaEditorSettings";
constexpr const char* zoomAttribute = "zoom";

// Far more than the file ever holds; a larger file is not ours.
constexpr juce::int64 maxFileSize = 64 * 1024;
} // namespace

ZoomPreference::ZoomPreference (juce::File settingsFile) : file (std::move (settingsFile)) {}

juce::File ZoomPreference::fileBeside (const juce::File& userPresetFolder)
{
    if (userPresetFolder == juce::File())
        return {};
    return userPresetFolder.getSiblingFile ("Editor.settings");
}

float ZoomPreference::load() const
{
    if (file == juce::File() || !file.existsAsFile() || file.getSize() > maxFileSize)
        return 1.0f;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return 1.0f;

    const auto document = OutsideXml::parse (OutsideXml::decodeText (bytes.getData(), bytes.getSize()));
    if (document == nullptr || !document->hasTagName (rootTag) || !document->hasAttribute (zoomAttribute))
        return 1.0f;

    const auto zoom = OutsideNumber::read (document->getStringAttribute (zoomAttribute));
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite (zoom) || zoom < EditorZoom::minimum || zoom > EditorZoom::maximum)
        return 1.0f;
    return static_cast<float> (zoom);
}

bool ZoomPreference::save (float zoom) const
{
    if (file == juce::File())
        return false;

    const auto folder = file.getParentDirectory();
    if (!folder.createDirectory())
        return false;

    juce::XmlElement document (rootTag);
    document.setAttribute (zoomAttribute, static_cast<double> (EditorZoom::limit (zoom)));

    // Hidden and with an ending of its own, so nothing takes a half-written file for the settings.
    const auto temporary = folder.getNonexistentChildFile ("." + file.getFileNameWithoutExtension(), ".tmp", false);
    // Its destructor deletes the temporary file on the early returns below.
    juce::TemporaryFile tempFile (file, temporary);
    {
        // The inner scope closes the stream before the swap, since Windows does not normally move
        // a file that is still open.
        juce::FileOutputStream out (tempFile.getFile());
        if (!out.openedOk())
            return false;
        document.writeTo (out);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return tempFile.overwriteTargetFileWithTemporary();
}
