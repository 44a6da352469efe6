#include "Plugin/KestrovaAudioProcessor.h"

#include "Core/ParameterLayout.h"
#include "Core/PluginState.h"
#include "Dsp/TailLength.h"
#include "Editor/KestrovaAudioProcessorEditor.h"

// The main buses, and the key where the format can tell a host it is a side chain. The LV2 keeps its
// ports as they were: the framework would export the key as two plain audio inputs, which neither
// jalv (two more JACK inputs) nor Ardour (two more inputs of the plug-in, left unconnected) treats
// as a side chain. The standalone app has no host to feed one.
juce::AudioProcessor::BusesProperties KestrovaAudioProcessor::busesFor (WrapperType wrapper)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    if (wrapper != wrapperType_LV2 && wrapper != wrapperType_Standalone)
        buses = buses.withInput ("Key", juce::AudioChannelSet::stereo(), false);
    return buses;
}

KestrovaAudioProcessor::KestrovaAudioProcessor() : KestrovaAudioProcessor (MidiLearn::defaultMapFile()) {}

KestrovaAudioProcessor::KestrovaAudioProcessor (const juce::File& midiDefaultsFile) :
    juce::AudioProcessor (busesFor (juce::PluginHostType::getPluginLoadedAs())),
    parameters (*this, nullptr, "PARAMETERS", createParameterLayout()), midiLearn (parameters, midiDefaultsFile)
{
    taps.storeDefaults();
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

const juce::String KestrovaAudioProcessor::getName() const
{
    return "Kestrova";
}

void KestrovaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32)juce::jmax (0, maximumExpectedSamplesPerBlock),
                                       (juce::uint32)juce::jmax (0, getTotalNumOutputChannels()) };
    engine.prepare (spec);

    for (auto& meter : meters.tapMeters)
        meter.store (0.0f, std::memory_order_relaxed);
    meters.keyFed.store (isKeyFed(), std::memory_order_relaxed);

    parameterAnnouncer.request();
}

void KestrovaAudioProcessor::releaseResources() {}

void KestrovaAudioProcessor::processorLayoutsChanged()
{
    meters.keyFed.store (isKeyFed(), std::memory_order_relaxed);
}

void KestrovaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    runBlock (buffer, midi, false);
}

void KestrovaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Once the fade into the dry input is over the block passes untouched, as it always did; MIDI
    // still moves the parameters.
    if (!engine.isRestingBypassed())
        runBlock (buffer, midi, true);
    else
        takeMidi (midi);
}

bool KestrovaAudioProcessor::takeMidi (juce::MidiBuffer& midi) noexcept
{
    // MIDI moves sound in the block they arrive in; the plug-in sends no MIDI on.
    midiLearn.settleMoves();
    const auto moved = midiLearn.handleMidi (midi);
    midi.clear();
    return moved;
}

void KestrovaAudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto midiMoved = takeMidi (midi);

    updateHostBpm();
    // Cooked only when a parameter, a MIDI move or the tempo moved since the last block; otherwise the
    // engine keeps the settings it has, and nothing here depends on the number of parameters.
    const auto bpm = hostBpm.load (std::memory_order_relaxed);
    if (parameterReader.changedSinceLastCheck() || midiMoved || bpm != cookedBpm)
    {
        cookedBpm = bpm;
        auto raw = parameterReader.read();
        midiLearn.applyMoves (raw);
        const auto settings = cookSettings (raw, bpm);
        cookedDelayMs = settings.delayTimeMs;
        engine.setSettings (settings);
    }
    meters.currentDelayMs.store (cookedDelayMs, std::memory_order_relaxed);

    // Likewise the taps: read only when the editor, a preset or a restored state wrote one.
    if (taps.loadIfChanged (tapSettings, tapWritesSeen))
        engine.setTaps (tapSettings);

    // With the side chain on, its channels follow the main ones in the buffer: the echo runs on the
    // main bus alone and the ducker may listen to the key.
    if (isKeyFed())
    {
        auto main = getBusBuffer (buffer, false, 0);
        const auto key = getBusBuffer (buffer, true, keyBusIndex);
        engine.process (main, bypassed, key.getArrayOfReadPointers(), key.getNumChannels());
    }
    else
    {
        engine.process (buffer, bypassed);
    }

    for (int i = 0; i < numTaps; ++i)
        meters.tapMeters[(size_t)i].store (engine.getTapMeter (i), std::memory_order_relaxed);
    meters.wetMeter.store (engine.getWetMeter(), std::memory_order_relaxed);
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

// Worked out from the current settings whenever the host asks, which it does when it starts the
// plug-in and, in some hosts, before a render. The framework has no way to tell a host that the tail
// changed (a VST3 host is told only of latency changes), so hosts that ask once keep that answer.
double KestrovaAudioProcessor::getTailLengthSeconds() const
{
    return TailLength::seconds (cookSettings (parameterReader.read(), hostBpm.load (std::memory_order_relaxed)),
                                taps.load());
}
bool KestrovaAudioProcessor::acceptsMidi() const
{
    return true;
}
bool KestrovaAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* KestrovaAudioProcessor::createEditor()
{
    return new KestrovaAudioProcessorEditor (*this, getEditorContext());
}

EditorContext KestrovaAudioProcessor::getEditorContext() noexcept
{
    return { getLiveSettings(), meters, editHistory, compareSlots, hostPrograms, midiLearn };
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
    PluginState::save (getLiveSettings(), compareSlots, destData, &midiLearn);
}

void KestrovaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A program the host chose off the message thread just before is loaded a little later, by the
    // message thread: after the restore it would overwrite the restored settings, and during it, it
    // would leave the program the host chose before as the current one. The restore is the host's
    // later word, so the choice is dropped before the restore begins, and a load already under way on
    // the message thread finishes first.
    hostPrograms.restoreInstead (
        [&] { PluginState::restore (getLiveSettings(), compareSlots, editHistory, data, sizeInBytes, &midiLearn); });
    parameterAnnouncer.request();
}

bool KestrovaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;
    if (out != juce::AudioChannelSet::stereo() && out != juce::AudioChannelSet::mono())
        return false;

    // The key, beside either main layout: off, mono or stereo, and no bus beyond it.
    if (layouts.inputBuses.size() > keyBusIndex + 1 || layouts.outputBuses.size() > 1)
        return false;
    const auto key = layouts.getChannelSet (true, keyBusIndex);
    return key.isDisabled() || key == juce::AudioChannelSet::mono() || key == juce::AudioChannelSet::stereo();
}

bool KestrovaAudioProcessor::isKeyFed() const noexcept
{
    const auto* bus = getBus (true, keyBusIndex);
    return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrovaAudioProcessor();
}
