#pragma once

#include <juce_core/juce_core.h>

// The editor's last zoom, a preference of the user rather than of a project: kept in a small
// settings file beside the user preset folder, so every window of every project opens at it.
//
// The file is written to a temporary file that is then renamed over it, so a crash never leaves
// half a file. A missing, unreadable or damaged file, or a zoom outside the range, reads as 100 %.
class ZoomPreference
{
public:
    // No file (File()) keeps nothing: loading gives 100 % and saving does nothing.
    explicit ZoomPreference (juce::File settingsFile);

    // The settings file for a user preset folder: "Editor.settings" in the folder above it.
    static juce::File fileBeside (const juce::File& userPresetFolder);

    float load() const;

    // True when the file was written.
    bool save (float zoom) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
