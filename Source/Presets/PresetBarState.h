#pragma once

#include "Core/LiveSettings.h"
#include "Presets/HostPrograms.h"
#include "Presets/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

// The preset library behind the editor's preset bar: lists the user presets ("templates") found in
// the user preset folder, loads factory and user presets by name, saves the current settings as a
// new user preset, and tells whether the settings still equal the preset loaded last.
// Message thread only; the editor makes a new one each time it opens.
class PresetBarState
{
public:
    // What saveUserPreset did.
    struct SaveResult
    {
        // The name the preset was saved, listed and selected under: the requested name, or that
        // name followed by " (2)", " (3)", ... when a factory or user preset already has it.
        juce::String name;

        // Whether the file reached the user preset folder. When false (no folder, or the write
        // failed) the preset is still listed, selected and loadable until this object is destroyed,
        // but the next editor will not find it: the user must be told it was not saved.
        bool fileWritten = false;
    };

    // settings are what presets load and are compared with; programs learns of every factory preset
    // loaded, and tells of those the host loaded. userPresetFolder is where templates are read and
    // written; it is created when first needed. An empty File means there is no such folder:
    // nothing is listed and nothing is written.
    PresetBarState (const LiveSettings& settings, HostPrograms& programs,
                    juce::File userPresetFolder = getDefaultUserPresetFolder());

    // "Kestrova/Presets" in the per-user application-data folder (~/.config on Linux), or an empty
    // File when that folder cannot be determined.
    static juce::File getDefaultUserPresetFolder();

    // The user preset folder, created (with its parents) if it does not exist yet; an empty File
    // when there is none or it cannot be created.
    juce::File getUserPresetFolder() const;

    // Empties userPresets and reads every "*.xml" file directly in the folder again, in listing
    // order; files that are not readable presets are skipped.
    void refreshUserPresets();

    // The first user preset with exactly that name, or nullptr.
    const Preset* findUserPreset (const juce::String& name) const;

    // Writes the values into the settings: tap values as given, parameters snapped to their step
    // and limited to their range (the host is told of each change). Unknown IDs are ignored and
    // anything not in the list is left as it is.
    void applyValues (const std::vector<PresetValue>& values);

    // The current settings: the 59 values, in the order every factory preset lists them.
    std::vector<PresetValue> captureCurrentValues() const;

    // Loads the factory preset of that exact name or, failing that, the first user preset of that
    // name; an unknown name does nothing.
    void loadPresetByName (const juce::String& name);

    // Selects the factory preset the host loaded last as a program, when one was loaded since the
    // last call (or since this object was made) without this object, as if loadPresetByName had
    // loaded it. Called by the editor's timer.
    void followHostPrograms();

    // True when nothing has been loaded, saved or matched yet, or when a current value differs from
    // lastAppliedValues by more than 0.15 % of its normalised range (2.25 ms for a tap time).
    bool isModified() const;

    // Selects the first factory, then user, preset that equals the current settings, without
    // changing them; when none does, nothing is selected. A preset must hold a value for each of
    // the 59 IDs to match: values are compared by ID, so a hand-made file in another order still
    // matches, and one that lacks an ID never does.
    void matchCurrentState();

    // Saves the current settings as a new user preset under requestedName (already trimmed and not
    // empty) or a de-duplicated form of it, and selects it. The file is the legal file-name form of
    // the chosen name + ".xml"; an existing file is never replaced (a number in brackets is added to
    // the file name instead), since it may hold another template.
    SaveResult saveUserPreset (const juce::String& requestedName);

    // The 0..1 scale values are compared on: tap times over 1500 ms, pans from -1..1, other tap
    // fields as they are, parameters normalised (after snapping and limiting) by their range.
    float normaliseForCompare (const juce::String& id, float value) const;

    // Read by the preset bar; written only by the operations above.
    std::vector<Preset> userPresets;            // in the order found, then the ones saved since
    std::vector<PresetValue> lastAppliedValues; // of the preset loaded, saved or matched last
    juce::String currentPresetName;             // its name; empty when there is none
    bool presetLoaded = false;

private:
    bool readCurrentValue (const juce::String& id, float& value) const;
    bool holdsCurrentValues (const Preset& preset, const std::vector<PresetValue>& current) const;
    juce::String chooseUnusedName (const juce::String& requestedName) const;
    void select (const juce::String& name, const std::vector<PresetValue>& values);

    const LiveSettings settings;
    HostPrograms& hostPrograms;
    const juce::File userPresetFolder;
    juce::uint32 seenProgramLoads = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBarState)
};
