#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What a control listens to: a controller (CC) or a note, on one MIDI channel.
struct MidiTrigger
{
    enum class Kind
    {
        controller,
        note
    };

    Kind kind = Kind::controller;
    int number = 0;  // 0 .. 127
    int channel = 1; // 1 .. 16

    bool isValid() const noexcept;
    bool operator== (const MidiTrigger& other) const noexcept
    {
        return kind == other.kind && number == other.number && channel == other.channel;
    }
    bool operator!= (const MidiTrigger& other) const noexcept { return !(*this == other); }

    // "CC 21 · Ch 1", "Note C3 · Ch 10" (middle C is C3).
    juce::String describe() const;
};

// One control's binding. A note on a switch either holds it on while the note is held (momentary)
// or flips it at each note-on (toggle); controllers ignore the mode.
struct MidiBinding
{
    juce::String parameterID;
    MidiTrigger trigger;
    bool momentary = false;

    bool operator== (const MidiBinding& other) const noexcept
    {
        return parameterID == other.parameterID && trigger == other.trigger && momentary == other.momentary;
    }
};

// The controller map of one instance: which control each controller or note moves. One trigger
// moves one control and one control listens to one trigger; binding either again moves it.
//
// The message thread edits it; the audio thread looks triggers up in a table of atomics without
// locking, so an edit reaches the next block (a block during the edit may still see the binding
// before it).
class MidiMap
{
public:
    // Which parameter IDs may be bound and where each sits in the table's answers (the index into
    // bindableIDs). Anything else is ignored, as are triggers out of range.
    explicit MidiMap (std::vector<juce::String> bindableIDs);

    // Binds a parameter to a trigger, taking the trigger from whatever it moved and the parameter
    // from whatever it listened to. False (and nothing changes) for an unknown ID or a bad trigger.
    bool bind (const MidiBinding& binding);
    void forget (const juce::String& parameterID);
    void forgetAll();
    void setMomentary (const juce::String& parameterID, bool momentary);

    std::optional<MidiBinding> bindingFor (const juce::String& parameterID) const;
    const std::vector<MidiBinding>& getBindings() const noexcept { return bindings; }

    // Replaces the whole map (an empty list clears it); bindings that are not valid are left out.
    void replaceWith (const std::vector<MidiBinding>& newBindings);

    // The map as an element of its own, "MidiMap" with one "Binding" a control, and back: bindings
    // that name an unknown parameter, a number outside 0..127 or a channel outside 1..16 are left
    // out; an element that is not a map at all reads as no bindings.
    std::unique_ptr<juce::XmlElement> toXml() const;
    static std::vector<MidiBinding> fromXml (const juce::XmlElement& element);

    static constexpr const char* xmlTag = "MidiMap";

    // Audio thread: the bound parameter's index for a trigger, and whether its notes are momentary.
    struct Target
    {
        int parameterIndex = -1; // -1: nothing bound
        bool momentary = false;
    };
    Target lookUp (MidiTrigger::Kind kind, int channel, int number) const noexcept;

    int indexOf (const juce::String& parameterID) const noexcept;
    const juce::String& idAt (int index) const noexcept { return ids[(size_t)index]; }
    int numBindable() const noexcept { return (int)ids.size(); }

private:
    // Adds a binding in place of any that shares its parameter or trigger.
    void take (const MidiBinding& binding);
    static size_t slotOf (MidiTrigger::Kind kind, int channel, int number) noexcept;
    void publish();

    std::vector<juce::String> ids;
    std::vector<MidiBinding> bindings;

    // Per trigger (kind, channel, number): 0 for nothing, else the parameter's index + 1 with the
    // top bit set for momentary notes.
    static constexpr std::uint8_t momentaryBit = 0x80;
    std::array<std::atomic<std::uint8_t>, 2 * 16 * 128> table{};
};
