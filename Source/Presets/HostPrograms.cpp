#include "Presets/HostPrograms.h"

#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"

namespace
{
// How often the message thread looks for a program chosen on another thread.
constexpr int pendingPollMs = 20;
} // namespace

HostPrograms::HostPrograms (KestrovaAudioProcessor& p) : processor (p), loadedIndex (defaultIndex())
{
    startTimer (pendingPollMs);
}

HostPrograms::~HostPrograms()
{
    stopTimer();
}

int HostPrograms::count()
{
    return (int)getFactoryPresets().size();
}

juce::String HostPrograms::name (int index)
{
    if (!juce::isPositiveAndBelow (index, count()))
        return {};
    return getFactoryPresets()[(size_t)index].name;
}

int HostPrograms::defaultIndex()
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == "Default")
            return (int)i;
    return 0;
}

int HostPrograms::current() const noexcept
{
    const auto pending = pendingIndex.load();
    return pending >= 0 ? pending : loadedIndex.load();
}

void HostPrograms::select (int index)
{
    if (!juce::isPositiveAndBelow (index, count()))
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingIndex.store (-1);
        load (index);
    }
    else
        pendingIndex.store (index);
}

void HostPrograms::noteLoaded (int index)
{
    loadedIndex.store (index);
    ++loads;

    // Hosts that show values only as they are told of them (LV2) hear every one again, also those the
    // preset left as they were.
    processor.parameterAnnouncer.request();

    // A program the host chose is already the one it shows; telling it again from inside its own
    // call would read to some hosts as a user's edit.
    if (!loadingForHost)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void HostPrograms::timerCallback()
{
    const auto pending = pendingIndex.exchange (-1);
    if (pending >= 0)
        load (pending);
}

void HostPrograms::load (int index)
{
    // A preset bar without a user preset folder: the factory preset is found by name and applied as
    // the combo applies it, and nothing touches the disk.
    const juce::ScopedValueSetter<bool> fromHost (loadingForHost, true);
    PresetBarState loader (processor, juce::File());
    loader.loadPresetByName (name (index));
}
