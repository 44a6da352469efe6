#pragma once

#include "Core/MidiMap.h"
#include "Dsp/SettingsCooking.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

// MIDI learn and the moves MIDI makes, for every host parameter.
//
// The audio thread reads each block's MIDI: a bound controller or note moves its parameter, and the
// block hears the new value at once (applyMoves puts it into the block's raw values). The host must
// see the move as an automation gesture, yet a parameter set on the audio thread would run the
// tree's listeners, the editor's attachments and the wrapper's host calls right there; so the audio
// thread pushes (parameter, value) into a lock-free FIFO over a fixed array and the message thread
// drains it on a timer into beginChangeGesture / setValueNotifyingHost / endChangeGesture. Until the
// parameter holds the value, the block goes on hearing the move. A move is no undo step, as host
// automation is not: the editor's history records only the editor's own gestures.
//
// A controller drives a continuous parameter over its whole range (value / 127), a switch on at 64
// and above, a choice with the 128 values split evenly among its entries. A note moves only a
// switch: momentary (on while held) or toggle (flips at each note-on).
//
// Learning (message thread) waits for the next controller change on any channel, or for a switch
// also the next note, and binds it; the map is instance state (the host state holds it), and can be
// remembered in a settings file new instances start from.
class MidiLearn : private juce::Timer, public juce::ChangeBroadcaster
{
public:
    // defaultsFile: where "Remember MIDI Map as Default" writes and new instances read their map
    // (File(): none).
    MidiLearn (juce::AudioProcessorValueTreeState& parameters, juce::File defaultsFile);
    ~MidiLearn() override;

    // "MIDI.settings" in the user's Kestrova folder, or File() when there is none.
    static juce::File defaultMapFile();

    // Audio thread, without locking, waiting or allocating. handleMidi reads a block's MIDI and
    // returns true when it moved a parameter (the block's settings must then be cooked). settleMoves
    // drops the moves the parameters now hold; call it before the block reads the parameters, and
    // applyMoves after, on the values read.
    bool handleMidi (const juce::MidiBuffer& midi) noexcept;
    void settleMoves() noexcept;
    void applyMoves (RawParameterValues& raw) const noexcept;

    // Message thread.
    void startLearning (const juce::String& parameterID);
    void cancelLearning();
    // The parameter waiting for a controller, or an empty string.
    juce::String getLearningParameter() const;

    std::optional<MidiBinding> bindingFor (const juce::String& parameterID) const
    {
        return map.bindingFor (parameterID);
    }
    bool bind (const MidiBinding& binding);
    void forget (const juce::String& parameterID);
    void forgetAll();
    void setMomentary (const juce::String& parameterID, bool momentary);
    // Whether a parameter's notes are momentary when first bound: THROW, FREEZE and REVERSE.
    static bool momentaryByDefault (const juce::String& parameterID);
    // Whether a note can move it (a switch).
    bool takesNotes (const juce::String& parameterID) const;

    // The map as the host state keeps it, and back (a garbled element: no bindings).
    std::unique_ptr<juce::XmlElement> toXml() const { return map.toXml(); }
    void restoreFrom (const juce::XmlElement& element);

    // Writes the map to the defaults file; false when it could not be written.
    bool rememberAsDefault() const;
    const juce::File& getDefaultsFile() const noexcept { return defaultsFile; }

    // Delivers the moves waiting for the message thread now, and ends every open gesture (tests).
    void deliverMovesNow();

private:
    enum class Kind
    {
        continuous,
        toggle,
        choice
    };

    struct Parameter
    {
        juce::RangedAudioParameter* parameter = nullptr;
        const std::atomic<float>* raw = nullptr;
        float RawParameterValues::*field = nullptr; // nullptr: the engine does not use it
        Kind kind = Kind::continuous;
        int numChoices = 0;
    };

    struct Move
    {
        int index = 0;
        float value = 0.0f;
        juce::uint32 generation = 0;
    };

    void timerCallback() override;
    void move (int index, float normalised) noexcept;
    float normalisedFor (const Parameter& p, int controllerValue) const noexcept;
    bool isOn (int index) const noexcept;
    void deliver (int index, float normalised);
    void closeIdleGestures (bool all);
    void takeHeardTrigger();
    bool readDefaults();

    static constexpr int maxParameters = 32;
    static constexpr int fifoSize = 512;
    static constexpr juce::uint32 gestureIdleMs = 250;

    juce::AudioProcessorValueTreeState& tree;
    const juce::File defaultsFile;
    MidiMap map;
    std::vector<Parameter> parameters;

    // Audio thread: the moves the block hears until the parameter holds them (generation 0: none).
    std::array<float, maxParameters> heldValue{};
    std::array<juce::uint32, maxParameters> heldGeneration{};
    juce::uint32 nextGeneration = 1;

    // Audio thread to message thread.
    juce::AbstractFifo fifo{ fifoSize };
    std::array<Move, fifoSize> moves{};
    // The latest move of each parameter, which the message thread delivers when the FIFO was full.
    std::array<std::atomic<float>, maxParameters> latestValue{};
    std::array<std::atomic<juce::uint32>, maxParameters> latestGeneration{};
    // Message thread to audio thread: the latest generation each parameter now holds.
    std::array<std::atomic<juce::uint32>, maxParameters> heldByParameter{};

    // Learning: the parameter waiting (-1: none), and the trigger the audio thread heard for it,
    // packed as kind << 16 | channel << 8 | number, plus one (0: none).
    std::atomic<int> learningIndex{ -1 };
    std::atomic<juce::uint32> heardTrigger{ 0 };

    // Message thread: what was delivered, and the gestures open.
    std::array<juce::uint32, maxParameters> delivered{};
    std::array<bool, maxParameters> gestureOpen{};
    std::array<juce::uint32, maxParameters> lastDeliveryMs{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};
