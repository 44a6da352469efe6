#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Core/CompareSlots.h"
#include "Core/EditHistory.h"
#include "Core/LiveSettings.h"
#include "Core/MidiLearn.h"
#include "Core/ParameterAnnouncer.h"
#include "Core/ParameterReader.h"
#include "Core/PublishedMeters.h"
#include "Core/TapSet.h"
#include "Dsp/CrossfadingEngine.h"
#include "Editor/EditorContext.h"
#include "Presets/HostPrograms.h"

#include <atomic>
#include <memory>

// The plug-in as the host sees it, and the one place where its parts meet: it owns the parameter
// tree, the tap set, the engine, the published meters, the A/B slots, the undo history, the host's
// programs and the LV2 announcer, hands each part the references it needs, and answers the
// framework's calls. Nothing below this floor knows this class.
class KestrovaAudioProcessor : public juce::AudioProcessor
{
public:
    KestrovaAudioProcessor();
    // The same, starting from the controller map kept in midiDefaultsFile and remembering it there
    // (by default MidiLearn::defaultMapFile(); tests give a file of their own or none).
    explicit KestrovaAudioProcessor (const juce::File& midiDefaultsFile);
    ~KestrovaAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processorLayoutsChanged() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass: the processed sound fades into the dry input and back (see CrossfadingEngine).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The side chain "Key", the second input bus: off unless the host turns it on, mono or stereo.
    static constexpr int keyBusIndex = 1;
    // Whether the host feeds the key (its bus is on). Any thread.
    bool isKeyFed() const noexcept;

    // The tap set, read and written by tap value ID ("tap3TimeMs", ...); see TapSet.
    float getTapValue (const juce::String& id) const { return taps.getTapValue (id); }
    void setTapValue (const juce::String& id, float value) { taps.setTapValue (id, value); }

    // The parts, for the editor, the tools and the tests.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getValueTreeState() const noexcept { return parameters; }
    TapSet& getTapSet() noexcept { return taps; }
    const TapSet& getTapSet() const noexcept { return taps; }
    LiveSettings getLiveSettings() noexcept { return { parameters, taps }; }
    PublishedMeters& getMeters() noexcept { return meters; }
    const PublishedMeters& getMeters() const noexcept { return meters; }
    CompareSlots& getCompareSlots() noexcept { return compareSlots; }
    EditHistory& getEditHistory() noexcept { return editHistory; }
    HostPrograms& getHostPrograms() noexcept { return hostPrograms; }
    ParameterAnnouncer& getParameterAnnouncer() noexcept { return parameterAnnouncer; }
    MidiLearn& getMidiLearn() noexcept { return midiLearn; }
    EditorContext getEditorContext() noexcept;

private:
    static BusesProperties busesFor (WrapperType wrapper);
    void updateHostBpm() noexcept;
    void runBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;
    // Reads and empties a block's MIDI; true when it moved a parameter.
    bool takeMidi (juce::MidiBuffer& midi) noexcept;

    // The members in the order they are built, and so destroyed in reverse: each is built after,
    // and destroyed before, everything it holds a reference to.

    // Held while the members below are destroyed when the processor dies off the message thread (an
    // LV2 host frees the plug-in from its own thread while the framework's message thread runs the
    // parameter tree's and the announcer's timers): a timer callback in progress would otherwise go
    // on in members already freed. Declared first, so it is released last.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

    juce::AudioProcessorValueTreeState parameters;
    TapSet taps;

    // Written once per block by the audio thread, read by the editor.
    PublishedMeters meters;

    // A/B compare and the undo history of the editor's edits (message thread; see their classes).
    CompareSlots compareSlots{ getLiveSettings() };
    EditHistory editHistory{ getLiveSettings(), compareSlots };

    // The last tempo the host reported; 120 until it reports one. Read by the tail length, which a
    // host may ask for on any thread.
    std::atomic<double> hostBpm{ 120.0 };
    // The tempo and main delay time of the settings the engine has (audio thread).
    double cookedBpm = 0.0;
    float cookedDelayMs = 500.0f;
    // The taps the engine has, and the tap set's write count they were read at (audio thread).
    TapSettingsSet tapSettings{};
    std::uint32_t tapWritesSeen = 0;
    ParameterReader parameterReader{ parameters };
    CrossfadingEngine engine;

    // Last, so that their timers stop before anything they use goes away.
    MidiLearn midiLearn;
    ParameterAnnouncer parameterAnnouncer{ *this };
    HostPrograms hostPrograms{ getLiveSettings(), parameterAnnouncer };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaAudioProcessor)
};
