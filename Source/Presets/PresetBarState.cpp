#include "Presets/PresetBarState.h"

#include "Core/TapValueIds.h"
#include "Core/UserDataFolder.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetApply.h"
#include "Presets/PresetFile.h"

#include <cmath>

namespace
{
// 0.15 % of a normalised range; 2.25 ms of the 1500 ms tap range.
constexpr float compareTolerance = 0.0015f;

// Written so that a value that is not a number never counts as equal.
bool differ (float a, float b)
{
    return !(std::abs (a - b) <= compareTolerance);
}

// The preset's file: its name made legal as a file name, + ".xml". An existing file is never
// replaced, since it may hold another template (two names can make the same file name, and another
// window may have saved one since this list was read): " (2)", " (3)", ... is added instead.
juce::File unusedFileFor (const juce::File& folder, const juce::String& presetName)
{
    const auto base = juce::File::createLegalFileName (presetName);
    auto file = folder.getChildFile (base + ".xml");
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (base + " (" + juce::String (n) + ").xml");
    return file;
}
} // namespace

PresetBarState::PresetBarState (const LiveSettings& s, HostPrograms& programs, juce::File folder) :
    settings (s), hostPrograms (programs), userPresetFolder (std::move (folder)),
    seenProgramLoads (programs.loadCount())
{
}

juce::File PresetBarState::getDefaultUserPresetFolder()
{
    const auto folder = UserDataFolder::get();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("Presets");
}

juce::File PresetBarState::getUserPresetFolder() const
{
    if (userPresetFolder == juce::File())
        return {};

    if (!userPresetFolder.isDirectory() && userPresetFolder.createDirectory().failed())
        return {};

    return userPresetFolder;
}

void PresetBarState::refreshUserPresets()
{
    userPresets.clear();

    const auto folder = getUserPresetFolder();
    if (folder == juce::File())
        return;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        if (auto preset = PresetFile::read (file))
            userPresets.push_back (std::move (*preset));
}

const Preset* PresetBarState::findUserPreset (const juce::String& name) const
{
    for (const auto& preset : userPresets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

void PresetBarState::applyValues (const std::vector<PresetValue>& values)
{
    applyPresetValues (settings, values);
}

std::vector<PresetValue> PresetBarState::captureCurrentValues() const
{
    std::vector<PresetValue> values;
    const auto& reference = getFactoryPresets().front().values;
    values.reserve (reference.size());

    for (const auto& v : reference)
    {
        float current = 0.0f;
        readCurrentValue (v.id, current);
        values.push_back ({ v.id, current });
    }
    return values;
}

void PresetBarState::loadPresetByName (const juce::String& name)
{
    const Preset* preset = nullptr;
    int factoryIndex = -1;

    const auto& factoryPresets = getFactoryPresets();
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        if (factoryPresets[i].name == name)
        {
            preset = &factoryPresets[i];
            factoryIndex = (int)i;
            break;
        }

    if (preset == nullptr)
        preset = findUserPreset (name);

    if (preset == nullptr)
        return;

    applyValues (preset->values);
    select (preset->name, preset->values);

    // A factory preset is also the host's current program.
    if (factoryIndex >= 0)
    {
        hostPrograms.noteLoaded (factoryIndex);
        seenProgramLoads = hostPrograms.loadCount();
    }
}

void PresetBarState::followHostPrograms()
{
    const auto loads = hostPrograms.loadCount();
    if (loads == seenProgramLoads)
        return;

    seenProgramLoads = loads;
    const auto index = hostPrograms.current();
    const auto& presets = getFactoryPresets();
    if (juce::isPositiveAndBelow (index, (int)presets.size()))
        select (presets[(size_t)index].name, presets[(size_t)index].values);
}

bool PresetBarState::isModified() const
{
    if (!presetLoaded)
        return true;

    for (const auto& stored : lastAppliedValues)
    {
        float current = 0.0f;
        if (!readCurrentValue (stored.id, current))
            continue;

        if (differ (normaliseForCompare (stored.id, current), normaliseForCompare (stored.id, stored.value)))
            return true;
    }
    return false;
}

void PresetBarState::matchCurrentState()
{
    const auto current = captureCurrentValues();

    const std::vector<Preset>* lists[] = { &getFactoryPresets(), &userPresets };
    for (const auto* list : lists)
        for (const auto& preset : *list)
            if (holdsCurrentValues (preset, current))
            {
                select (preset.name, preset.values);
                return;
            }

    presetLoaded = false;
    currentPresetName.clear();
}

PresetBarState::SaveResult PresetBarState::saveUserPreset (const juce::String& requestedName)
{
    Preset preset{ chooseUnusedName (requestedName), captureCurrentValues() };

    bool written = false;
    const auto folder = getUserPresetFolder();
    if (folder != juce::File())
        written = PresetFile::write (preset, unusedFileFor (folder, preset.name));

    // Kept and selected even when the file could not be written, so the settings stay at hand for
    // as long as the window is open.
    userPresets.push_back (preset);
    select (preset.name, preset.values);
    return { preset.name, written };
}

float PresetBarState::normaliseForCompare (const juce::String& id, float value) const
{
    if (isTapValueId (id))
    {
        if (id.endsWith ("TimeMs"))
            return value / 1500.0f;
        if (id.endsWith ("Pan"))
            return (value + 1.0f) * 0.5f;
        return value;
    }

    if (auto* parameter = settings.parameters.getParameter (id))
        return parameter->convertTo0to1 (value);

    return value;
}

bool PresetBarState::readCurrentValue (const juce::String& id, float& value) const
{
    if (isTapValueId (id))
    {
        int slot = 0;
        TapValueIds::Field field{};
        if (!TapValueIds::resolve (id, slot, field))
            return false;

        value = settings.taps.getTapValue (id);
        return true;
    }

    if (auto* raw = settings.parameters.getRawParameterValue (id))
    {
        value = raw->load();
        return true;
    }
    return false;
}

bool PresetBarState::holdsCurrentValues (const Preset& preset, const std::vector<PresetValue>& current) const
{
    // For each captured ID, the preset's value for it: found at the same position in a preset
    // written by this program, looked up by ID otherwise. A later value of an ID replaces an earlier
    // one, as it does when the preset is loaded.
    std::vector<const PresetValue*> stored (current.size(), nullptr);

    for (size_t i = 0; i < preset.values.size(); ++i)
    {
        const auto& v = preset.values[i];
        if (i < current.size() && current[i].id == v.id)
        {
            stored[i] = &v;
            continue;
        }

        for (size_t j = 0; j < current.size(); ++j)
            if (current[j].id == v.id)
            {
                stored[j] = &v;
                break;
            }
    }

    for (size_t j = 0; j < current.size(); ++j)
    {
        if (stored[j] == nullptr)
            return false;

        const auto& id = current[j].id;
        if (differ (normaliseForCompare (id, current[j].value), normaliseForCompare (id, stored[j]->value)))
            return false;
    }
    return true;
}

juce::String PresetBarState::chooseUnusedName (const juce::String& requestedName) const
{
    const auto isTaken = [this] (const juce::String& name)
    {
        for (const auto& preset : getFactoryPresets())
            if (preset.name == name)
                return true;
        return findUserPreset (name) != nullptr;
    };

    auto name = requestedName;
    for (int n = 2; isTaken (name); ++n)
        name = requestedName + " (" + juce::String (n) + ")";
    return name;
}

void PresetBarState::select (const juce::String& name, const std::vector<PresetValue>& values)
{
    lastAppliedValues = values;
    currentPresetName = name;
    presetLoaded = true;
}
