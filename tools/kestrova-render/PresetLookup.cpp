/*
 * Finds presets by name, suggests near matches and applies presets to a processor. A lookup owns a
 * processor of its own, needed only to build the preset library, and load works on the caller's
 * processor instead. Factory presets are searched before user templates, so a factory preset wins
 * when names are equal. loadPresetFile bypasses the library and applies the values read from one
 * file.
 */
#include "PresetLookup.h"

#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"
#include "Presets/PresetFile.h"

#include <algorithm>

namespace
{
// Counts the single-character insertions, deletions and replacements that turn a into b, ignoring
// case. One row is enough: after step i, row[j] is the distance from the first i characters of x
// to the first j of y. "dubb" against "dub" gives 1.
int editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> row ((size_t)y.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int)j;

    for (int i = 1; i <= x.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= y.length(); ++j)
        {
            // The old value is saved before it is overwritten, because the next column needs it as
            // its diagonal.
            const int above = row[(size_t)j];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[(size_t)j] = std::min ({ above + 1, row[(size_t)j - 1] + 1, diagonal + cost });
            diagonal = above;
        }
    }
    return row.back();
}

// The match is exact, including case; looser matching is left to closestNames.
const Preset* findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : getFactoryPresets())
        if (preset.name == name)
            return &preset;
    return nullptr;
}
} // namespace

struct PresetLookup::Impl
{
    explicit Impl (const juce::File& folder) :
        library (listingProcessor.getLiveSettings(), listingProcessor.getHostPrograms(),
                 folder == juce::File() ? PresetBarState::getDefaultUserPresetFolder() : folder)
    {
        library.refreshUserPresets();
    }

    // Must stay declared before library, whose constructor uses it; members are built in
    // declaration order.
    KestrovaAudioProcessor listingProcessor;
    PresetBarState library;
};

PresetLookup::PresetLookup (const juce::File& folder) : impl (std::make_unique<Impl> (folder)) {}

// Defined here because the unique_ptr can delete Impl only where the type is complete.
PresetLookup::~PresetLookup() = default;

juce::StringArray PresetLookup::names() const
{
    juce::StringArray result;
    for (const auto& preset : getFactoryPresets())
        result.add (preset.name);
    for (const auto& preset : impl->library.userPresets)
        result.add (preset.name);
    return result;
}

std::optional<std::vector<std::pair<juce::String, float>>> PresetLookup::valuesOf (const juce::String& name) const
{
    const Preset* preset = findFactoryPreset (name);
    if (preset == nullptr)
        preset = impl->library.findUserPreset (name);
    if (preset == nullptr)
        return std::nullopt;

    std::vector<std::pair<juce::String, float>> values;
    for (const auto& value : preset->values)
        values.emplace_back (value.id, value.value);
    return values;
}

bool PresetLookup::load (KestrovaAudioProcessor& processor, const juce::String& name) const
{
    // The name is checked first, so an unknown one returns false with the processor untouched.
    const Preset* preset = findFactoryPreset (name);
    if (preset == nullptr)
        preset = impl->library.findUserPreset (name);
    if (preset == nullptr)
        return false;

    // The same path the editor takes, so a render sounds like the preset chosen in the window.
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(),
                          impl->library.getUserPresetFolder());
    state.loadPresetByName (name);
    return true;
}

juce::StringArray PresetLookup::closestNames (const juce::String& name) const
{
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto& candidate : names())
    {
        // A name that contains the typed text counts as distance 0, however long it is. Empty text
        // is excluded, or it would match everything.
        const bool contains = name.isNotEmpty() && candidate.containsIgnoreCase (name);
        const int distance = contains ? 0 : editDistance (name, candidate);
        // Longer names may have more typos: 6 characters allow 3 edits, 12 allow 4.
        if (contains || distance <= std::max (3, name.length() / 3))
            ranked.emplace_back (distance, candidate);
    }
    // Stable, so equal distances keep the order of names(), factory presets first.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray result;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        result.add (ranked[i].second);
    return result;
}

bool loadPresetFile (KestrovaAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "preset file not found: " + file.getFullPathName();
        return false;
    }
    const auto preset = PresetFile::read (file);
    if (!preset)
    {
        error = file.getFullPathName() + " is not a Kestrova template file";
        return false;
    }

    // The values come from the file just read, so no template folder is named. Both failures
    // return before this point, leaving the processor as it was.
    PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), juce::File());
    state.applyValues (preset->values);
    return true;
}
