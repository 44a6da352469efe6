#include "Plugin/KestrovaAudioProcessor.h"

#include "Core/ParameterLayout.h"
#include "Core/PluginState.h"
#include "Core/TapValueIds.h"
#include "Dsp/TailLength.h"
#include "Editor/KestrovaAudioProcessorEditor.h"

static_assert (numTaps == numTapVoices, "the engine has a voice for every tap of the tap set");

namespace
{
struct DefaultTap
{
    bool enabled;
    float timeMs, level, pan;
};

constexpr DefaultTap defaultTaps[numTaps] = {
    { true, 150.0f, 0.7f, -0.3f },  { true, 350.0f, 0.6f, 0.3f },    { true, 550.0f, 0.5f, -0.2f },
    { true, 800.0f, 0.4f, 0.2f },   { true, 1050.0f, 0.32f, -0.1f }, { true, 1300.0f, 0.25f, 0.1f },
    { true, 1500.0f, 0.18f, 0.0f }, { false, 1200.0f, 0.5f, 0.0f },
};
} // namespace

KestrovaAudioProcessor::KestrovaAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    storeDefaultTaps();
    parameterAnnouncer.request();
    compareSlots.makeBothEqual();
}

KestrovaAudioProcessor::~KestrovaAudioProcessor()
{
    // Only where the framework runs a message thread of its own inside the plug-in, which is always
    // there to grant the lock; elsewhere the host's own message thread could be waiting for this one.
    if (wrapperType == wrapperType_LV2 && !juce::MessageManager::existsAndIsCurrentThread())
        teardownLock = std::make_unique<juce::MessageManagerLock>();
}

juce::AudioProcessorValueTreeState::ParameterLayout KestrovaAudioProcessor::createParameterLayout()
{
    return buildParameterLayout();
}

void KestrovaAudioProcessor::storeDefaultTaps()
{
    for (int i = 0; i < numTaps; ++i)
    {
        taps[(size_t)i].enabled.store (defaultTaps[i].enabled);
        taps[(size_t)i].timeMs.store (defaultTaps[i].timeMs);
        taps[(size_t)i].level.store (defaultTaps[i].level);
        taps[(size_t)i].pan.store (defaultTaps[i].pan);
    }
}

const juce::String KestrovaAudioProcessor::getName() const
{
    return "Kestrova";
}

void KestrovaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32)juce::jmax (0, maximumExpectedSamplesPerBlock),
                                       (juce::uint32)juce::jmax (0, getTotalNumOutputChannels()) };
    engine.prepare (spec);

    for (auto& meter : tapMeters)
        meter.store (0.0f, std::memory_order_relaxed);

    parameterAnnouncer.request();
}

void KestrovaAudioProcessor::releaseResources() {}

void KestrovaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    updateHostBpm();
    const auto settings = cookSettings (parameterReader.read(), hostBpm.load (std::memory_order_relaxed));
    currentDelayMs.store (settings.delayTimeMs, std::memory_order_relaxed);

    engine.process (buffer, settings, loadTaps());

    for (int i = 0; i < numTaps; ++i)
        tapMeters[(size_t)i].store (engine.getTapMeter (i), std::memory_order_relaxed);
    wetMeter.store (engine.getWetMeter(), std::memory_order_relaxed);
    parameterAnnouncer.blockProcessed();
}

void KestrovaAudioProcessor::updateHostBpm() noexcept
{
    // A tempo that is not a finite number counts as no report.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm))
                    hostBpm.store (*bpm, std::memory_order_relaxed);
}

TapSettingsSet KestrovaAudioProcessor::loadTaps() const noexcept
{
    TapSettingsSet loaded;
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = { taps[i].enabled.load(), taps[i].timeMs.load(), taps[i].level.load(), taps[i].pan.load() };
    return loaded;
}

// Worked out from the current settings whenever the host asks, which it does when it starts the
// plug-in and, in some hosts, before a render. The framework has no way to tell a host that the tail
// changed (a VST3 host is told only of latency changes), so hosts that ask once keep that answer.
double KestrovaAudioProcessor::getTailLengthSeconds() const
{
    return TailLength::seconds (cookSettings (parameterReader.read(), hostBpm.load (std::memory_order_relaxed)),
                                loadTaps());
}
bool KestrovaAudioProcessor::acceptsMidi() const
{
    return false;
}
bool KestrovaAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* KestrovaAudioProcessor::createEditor()
{
    return new KestrovaAudioProcessorEditor (*this);
}

bool KestrovaAudioProcessor::hasEditor() const
{
    return true;
}

// The programs are the factory presets (see HostPrograms).
int KestrovaAudioProcessor::getNumPrograms()
{
    return HostPrograms::count();
}
int KestrovaAudioProcessor::getCurrentProgram()
{
    return hostPrograms.current();
}
void KestrovaAudioProcessor::setCurrentProgram (int index)
{
    hostPrograms.select (index);
}

const juce::String KestrovaAudioProcessor::getProgramName (int index)
{
    return HostPrograms::name (index);
}

void KestrovaAudioProcessor::changeProgramName (int, const juce::String&) {}

void KestrovaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState::save (*this, destData);
}

void KestrovaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    PluginState::restore (*this, data, sizeInBytes);
    parameterAnnouncer.request();
}

bool KestrovaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

float KestrovaAudioProcessor::getTapValue (const juce::String& id) const
{
    int slot = 0;
    TapValueIds::Field field{};
    if (!TapValueIds::resolve (id, slot, field))
        return 0.0f;

    const auto& tap = taps[(size_t)slot];
    switch (field)
    {
        case TapValueIds::Field::enabled: return tap.enabled.load() ? 1.0f : 0.0f;
        case TapValueIds::Field::timeMs: return tap.timeMs.load();
        case TapValueIds::Field::level: return tap.level.load();
        case TapValueIds::Field::pan: return tap.pan.load();
    }
    return 0.0f;
}

void KestrovaAudioProcessor::setTapValue (const juce::String& id, float value)
{
    int slot = 0;
    TapValueIds::Field field{};
    if (!TapValueIds::resolve (id, slot, field))
        return;

    auto& tap = taps[(size_t)slot];
    switch (field)
    {
        case TapValueIds::Field::enabled: tap.enabled.store (value > 0.5f); break;
        case TapValueIds::Field::timeMs: tap.timeMs.store (value); break;
        case TapValueIds::Field::level: tap.level.store (value); break;
        case TapValueIds::Field::pan: tap.pan.store (value); break;
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrovaAudioProcessor();
}
