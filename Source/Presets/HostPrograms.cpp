#include "Presets/HostPrograms.h"

#include "Presets/FactoryPresets.h"
#include "Presets/PresetApply.h"

namespace
{
// How often the message thread looks for a program chosen on another thread.
constexpr int pendingPollMs = 20;

int pendingIndexOf (std::uint64_t choice) noexcept
{
    return (int)(choice & 0xffffffffu) - 1;
}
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
    const auto pending = pendingIndexOf (pendingChoice.load());
    return pending >= 0 ? pending : loadedIndex.load();
}

void HostPrograms::select (int index)
{
    if (!juce::isPositiveAndBelow (index, count()))
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedLock lock (loading);
        dropPendingChoice();
        load (index);
    }
    else
    {
        const std::uint64_t number = ++choicesMade;
        pendingChoice.store ((number << 32) | (std::uint64_t) (index + 1));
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
    // once they stop). It is taken only if it is still the one the last poll found.
    auto found = pendingChoice.load();
    if (found != choiceSeen)
    {
        choiceSeen = found;
        return;
    }

    const auto pending = pendingIndexOf (found);
    if (pending >= 0 && pendingChoice.compare_exchange_strong (found, 0))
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
