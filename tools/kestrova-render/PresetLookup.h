#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

class KestrovaAudioProcessor;

// Preset access for the command line, through the same preset library the editor uses.
class PresetLookup
{
public:
    // folder: the user template folder; an empty File means the user's own.
    explicit PresetLookup (const juce::File& folder);
    ~PresetLookup();

    // Factory presets in list order, then the user templates.
    juce::StringArray names() const;

    // A preset's values in its own order; empty when there is no such preset.
    std::optional<std::vector<std::pair<juce::String, float>>> valuesOf (const juce::String& name) const;

    bool load (KestrovaAudioProcessor& processor, const juce::String& name) const;

    // Up to three known names closest to a mistyped one.
    juce::StringArray closestNames (const juce::String& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Loads a template file directly; false with error set when it is not a readable template.
bool loadPresetFile (KestrovaAudioProcessor& processor, const juce::File& file, juce::String& error);
