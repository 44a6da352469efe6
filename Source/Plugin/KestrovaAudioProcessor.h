#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Core/CompareSlots.h"
#include "Core/EditHistory.h"
#include "Core/ParameterAnnouncer.h"
#include "Core/ParameterReader.h"
#include "Core/TapState.h"
#include "Dsp/EchoEngine.h"
#include "Presets/HostPrograms.h"

#include <array>
#include <atomic>
#include <memory>

class KestrovaAudioProcessor : public juce::AudioProcessor
{
public:
    KestrovaAudioProcessor();
    ~KestrovaAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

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

    // The tap set, read and written by tap value ID ("tap3TimeMs", ...). Values are stored as given;
    // consumers limit what they read.
    float getTapValue (const juce::String& id) const;
    void setTapValue (const juce::String& id, float value);

private:
    // Held while the members below are destroyed when the processor dies off the message thread (an
    // LV2 host frees the plug-in from its own thread while the framework's message thread runs the
    // parameter tree's and the announcer's timers): a timer callback in progress would otherwise go
    // on in members already freed. Declared first, so it is released last.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

public:
    juce::AudioProcessorValueTreeState parameters;
    TapSet taps;

    // Published once per block by the audio thread for the editor; a reader may see the previous
    // block's value, which only delays the display.
    std::atomic<float> currentDelayMs{ 500.0f };
    std::array<std::atomic<float>, numTaps> tapMeters{};
    std::atomic<float> wetMeter{ 0.0f };

    // A/B compare and the undo history of the editor's edits (message thread; see their classes).
    CompareSlots compareSlots{ *this };
    EditHistory editHistory{ *this, compareSlots };

private:
    void storeDefaultTaps();
    void updateHostBpm() noexcept;
    TapSettingsSet loadTaps() const noexcept;

    // The last tempo the host reported; 120 until it reports one. Read by the tail length, which a
    // host may ask for on any thread.
    std::atomic<double> hostBpm{ 120.0 };
    ParameterReader parameterReader{ parameters };
    EchoEngine engine;

public:
    // Declared last, so that their timers stop before anything they use goes away.
    ParameterAnnouncer parameterAnnouncer{ *this };
    HostPrograms hostPrograms{ *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaAudioProcessor)
};
