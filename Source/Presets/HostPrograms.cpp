#include "Presets/HostPrograms.h"

#include "Presets/FactoryPresets.h"
#include "Presets/PresetApply.h"

namespace
{
// How often the message thread looks for a program chosen on another thread.
constexpr int pendingPollMs = 20;
} // namespace

HostPrograms::HostPrograms (const LiveSettings& s, ParameterAnnouncer& a) :
    settings (s), announcer (a), loadedIndex (defaultIndex())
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
        const juce::ScopedLock lock (loading);
        pendingIndex.store (-1);
        load (index);
    }
    else
    {
        pendingIndex.store (index);
        ++choicesMade;
    }
}

void HostPrograms::noteLoaded (int index)
{
    loadedIndex.store (index);
    ++loads;

    // Hosts that show values only as they are told of them (LV2) hear every one again, also those the
    // preset left as they were.
    announcer.request();

    // A program the host chose is already the one it shows; telling it again from inside its own
    // call would read to some hosts as a user's edit.
    if (!loadingForHost)
        settings.parameters.processor.updateHostDisplay (
            juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void HostPrograms::timerCallback()
{
    // A restore in progress drops whatever is pending; the next poll looks again.
    const juce::ScopedTryLock lock (loading);
    if (!lock.isLocked())
        return;

    // A choice made since the last poll waits for the next one (of a stream of choices, the last loads
    // once they stop).
    const auto made = choicesMade.load();
    if (made != choicesSeen)
    {
        choicesSeen = made;
        return;
    }

    const auto pending = pendingIndex.exchange (-1);
    if (pending >= 0)
        load (pending);
}

void HostPrograms::load (int index)
{
    // Found by name and applied as the preset list applies it; nothing touches the disk.
    const juce::ScopedValueSetter<bool> fromHost (loadingForHost, true);
    const auto wanted = name (index);
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == wanted)
        {
            applyPresetValues (settings, presets[i].values);
            noteLoaded ((int)i);
            return;
        }
}
