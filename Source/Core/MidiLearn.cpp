#include "Core/MidiLearn.h"

#include "Core/OutsideXml.h"
#include "Core/ParameterIDs.h"
#include "Core/ParameterReader.h"
#include "Core/UserDataFolder.h"

namespace
{
std::vector<juce::String> hostOrderIDs()
{
    std::vector<juce::String> ids;
    for (const auto* id : ParamIDs::hostOrder)
        ids.emplace_back (id);
    return ids;
}

constexpr juce::int64 maxDefaultsFileSize = 256 * 1024;

juce::uint32 pack (MidiTrigger::Kind kind, int channel, int number) noexcept
{
    return ((kind == MidiTrigger::Kind::note ? 1u : 0u) << 16 | (juce::uint32)channel << 8 | (juce::uint32)number) + 1u;
}

MidiTrigger unpack (juce::uint32 packed) noexcept
{
    const auto v = packed - 1u;
    return { (v >> 16) != 0 ? MidiTrigger::Kind::note : MidiTrigger::Kind::controller, (int)(v & 0xff),
             (int)((v >> 8) & 0xff) };
}
} // namespace

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& p, juce::File file) :
    tree (p), defaultsFile (std::move (file)), map (hostOrderIDs())
{
    for (int i = 0; i < map.numBindable(); ++i)
    {
        const auto& id = map.idAt (i);
        Parameter entry;
        entry.parameter = tree.getParameter (id);
        entry.raw = tree.getRawParameterValue (id);
        entry.field = ParameterReader::fieldFor (id);
        if (dynamic_cast<juce::AudioParameterBool*> (entry.parameter) != nullptr)
            entry.kind = Kind::toggle;
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (entry.parameter))
        {
            entry.kind = Kind::choice;
            entry.numChoices = choice->choices.size();
        }
        jassert (entry.parameter != nullptr && entry.raw != nullptr);
        parameters.push_back (entry);
    }
    jassert ((int)parameters.size() <= maxParameters);

    readDefaults();
    startTimerHz (50);
}

MidiLearn::~MidiLearn()
{
    stopTimer();
}

juce::File MidiLearn::defaultMapFile()
{
    const auto folder = UserDataFolder::get();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("MIDI.settings");
}

// --- Audio thread ---------------------------------------------------------------------------------

bool MidiLearn::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    auto moved = false;
    for (const auto metadata : midi)
    {
        // Read from the bytes: a message object would allocate for a long system-exclusive one.
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const auto type = bytes[0] & 0xf0;
        const auto channel = (bytes[0] & 0x0f) + 1;
        const auto number = bytes[1] & 0x7f;
        const auto value = bytes[2] & 0x7f;

        const auto isController = type == 0xb0;
        const auto isNoteOn = type == 0x90 && value > 0;
        const auto isNoteOff = type == 0x80 || (type == 0x90 && value == 0);
        if (!isController && !isNoteOn && !isNoteOff)
            continue;
        const auto kind = isController ? MidiTrigger::Kind::controller : MidiTrigger::Kind::note;

        // Learning takes the first controller, or note-on for a switch, and binds nothing else.
        const auto learning = learningIndex.load (std::memory_order_relaxed);
        if (learning >= 0 && learning < (int)parameters.size())
        {
            if (isController || (isNoteOn && parameters[(size_t)learning].kind == Kind::toggle))
                heardTrigger.store (pack (kind, channel, number), std::memory_order_release);
            continue;
        }

        const auto target = map.lookUp (kind, channel, number);
        if (target.parameterIndex < 0 || target.parameterIndex >= (int)parameters.size())
            continue;
        const auto& p = parameters[(size_t)target.parameterIndex];

        if (isController)
        {
            move (target.parameterIndex, normalisedFor (p, value));
            moved = true;
        }
        else if (p.kind == Kind::toggle)
        {
            if (target.momentary)
                move (target.parameterIndex, isNoteOn ? 1.0f : 0.0f);
            else if (isNoteOn)
                move (target.parameterIndex, isOn (target.parameterIndex) ? 0.0f : 1.0f);
            else
                continue;
            moved = true;
        }
    }
    return moved;
}

float MidiLearn::normalisedFor (const Parameter& p, int controllerValue) const noexcept
{
    const auto v = juce::jlimit (0, 127, controllerValue);
    switch (p.kind)
    {
        case Kind::toggle: return v >= 64 ? 1.0f : 0.0f;
        case Kind::choice:
        {
            const auto index = juce::jmin (p.numChoices - 1, v * p.numChoices / 128);
            return p.parameter->convertTo0to1 ((float)index);
        }
        case Kind::continuous: break;
    }
    return (float)v / 127.0f;
}

bool MidiLearn::isOn (int index) const noexcept
{
    const auto i = (size_t)index;
    if (heldGeneration[i] != 0)
        return heldValue[i] >= 0.5f;
    return parameters[i].raw->load (std::memory_order_relaxed) >= 0.5f;
}

void MidiLearn::move (int index, float normalised) noexcept
{
    const auto i = (size_t)index;
    const auto generation = nextGeneration++;
    if (nextGeneration == 0)
        nextGeneration = 1;
    heldValue[i] = normalised;
    heldGeneration[i] = generation;

    latestValue[i].store (normalised, std::memory_order_relaxed);
    latestGeneration[i].store (generation, std::memory_order_release);

    // A full FIFO loses only the steps between: the latest value goes through latestValue.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        moves[(size_t)scope.startIndex1] = { index, normalised, generation };
}

void MidiLearn::settleMoves() noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (heldGeneration[i] != 0)
        {
            // Generations only grow (a wrap after four billion moves costs one held value).
            const auto held = heldByParameter[i].load (std::memory_order_acquire);
            if (held - heldGeneration[i] < 0x80000000u)
                heldGeneration[i] = 0;
        }
}

void MidiLearn::applyMoves (RawParameterValues& raw) const noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (heldGeneration[i] != 0 && parameters[i].field != nullptr)
            raw.*(parameters[i].field) = parameters[i].parameter->convertFrom0to1 (heldValue[i]);
}

// --- Message thread -------------------------------------------------------------------------------

void MidiLearn::timerCallback()
{
    takeHeardTrigger();

    const auto ready = fifo.getNumReady();
    const auto scope = fifo.read (ready);
    const auto deliverMove = [this] (int start, int size)
    {
        for (int k = start; k < start + size; ++k)
        {
            const auto& m = moves[(size_t)k];
            deliver (m.index, m.value);
            delivered[(size_t)m.index] = m.generation;
        }
    };
    deliverMove (scope.startIndex1, scope.blockSize1);
    deliverMove (scope.startIndex2, scope.blockSize2);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto latest = latestGeneration[i].load (std::memory_order_acquire);
        if (latest != delivered[i])
        {
            // What the FIFO could not take.
            deliver ((int)i, latestValue[i].load (std::memory_order_relaxed));
            delivered[i] = latest;
        }
        heldByParameter[i].store (delivered[i], std::memory_order_release);
    }
    closeIdleGestures (false);
}

void MidiLearn::deliver (int index, float normalised)
{
    const auto i = (size_t)index;
    auto* parameter = parameters[i].parameter;
    if (!gestureOpen[i])
    {
        parameter->beginChangeGesture();
        gestureOpen[i] = true;
    }
    parameter->setValueNotifyingHost (normalised);
    lastDeliveryMs[i] = juce::Time::getMillisecondCounter();
}

void MidiLearn::closeIdleGestures (bool all)
{
    const auto now = juce::Time::getMillisecondCounter();
    for (size_t i = 0; i < parameters.size(); ++i)
        if (gestureOpen[i] && (all || now - lastDeliveryMs[i] >= gestureIdleMs))
        {
            parameters[i].parameter->endChangeGesture();
            gestureOpen[i] = false;
        }
}

void MidiLearn::deliverMovesNow()
{
    timerCallback();
    closeIdleGestures (true);
}

void MidiLearn::takeHeardTrigger()
{
    const auto heard = heardTrigger.exchange (0, std::memory_order_acquire);
    const auto learning = learningIndex.load (std::memory_order_relaxed);
    if (heard == 0 || learning < 0)
        return;

    const auto& id = map.idAt (learning);
    const auto trigger = unpack (heard);
    const auto previous = map.bindingFor (id);
    const auto momentary =
        previous && previous->trigger.kind == MidiTrigger::Kind::note ? previous->momentary : momentaryByDefault (id);
    learningIndex.store (-1, std::memory_order_relaxed);
    map.bind ({ id, trigger, momentary });
    sendChangeMessage();
}

void MidiLearn::startLearning (const juce::String& parameterID)
{
    const auto index = map.indexOf (parameterID);
    if (index < 0)
        return;
    heardTrigger.store (0, std::memory_order_relaxed);
    learningIndex.store (index, std::memory_order_relaxed);
    sendChangeMessage();
}

void MidiLearn::cancelLearning()
{
    if (learningIndex.exchange (-1, std::memory_order_relaxed) >= 0)
        sendChangeMessage();
}

juce::String MidiLearn::getLearningParameter() const
{
    const auto index = learningIndex.load (std::memory_order_relaxed);
    return index >= 0 ? map.idAt (index) : juce::String();
}

bool MidiLearn::bind (const MidiBinding& binding)
{
    if (binding.trigger.kind == MidiTrigger::Kind::note && !takesNotes (binding.parameterID))
        return false;
    const auto bound = map.bind (binding);
    if (bound)
        sendChangeMessage();
    return bound;
}

void MidiLearn::forget (const juce::String& parameterID)
{
    map.forget (parameterID);
    sendChangeMessage();
}

void MidiLearn::forgetAll()
{
    map.forgetAll();
    sendChangeMessage();
}

void MidiLearn::setMomentary (const juce::String& parameterID, bool momentary)
{
    map.setMomentary (parameterID, momentary);
    sendChangeMessage();
}

bool MidiLearn::momentaryByDefault (const juce::String& parameterID)
{
    return parameterID == ParamIDs::throwOn || parameterID == ParamIDs::freeze ||
           parameterID == ParamIDs::reverseEnabled;
}

bool MidiLearn::takesNotes (const juce::String& parameterID) const
{
    const auto index = map.indexOf (parameterID);
    return index >= 0 && parameters[(size_t)index].kind == Kind::toggle;
}

void MidiLearn::restoreFrom (const juce::XmlElement& element)
{
    // Notes bound to anything but a switch are not a binding the editor could have made.
    auto bindings = MidiMap::fromXml (element);
    bindings.erase (std::remove_if (bindings.begin(), bindings.end(),
                                    [this] (const MidiBinding& b) {
                                        return b.trigger.kind == MidiTrigger::Kind::note && !takesNotes (b.parameterID);
                                    }),
                    bindings.end());
    map.replaceWith (bindings);
    sendChangeMessage();
}

bool MidiLearn::readDefaults()
{
    if (defaultsFile == juce::File() || !defaultsFile.existsAsFile() || defaultsFile.getSize() > maxDefaultsFileSize)
        return false;
    juce::MemoryBlock bytes;
    if (!defaultsFile.loadFileAsData (bytes))
        return false;
    const auto document = OutsideXml::parse (OutsideXml::decodeText (bytes.getData(), bytes.getSize()));
    if (document == nullptr)
        return false;
    restoreFrom (*document);
    return true;
}

bool MidiLearn::rememberAsDefault() const
{
    if (defaultsFile == juce::File())
        return false;
    const auto folder = defaultsFile.getParentDirectory();
    if (!folder.createDirectory())
        return false;

    // Written beside it and renamed over it, so a crash never leaves half a file.
    const auto temporary =
        folder.getNonexistentChildFile ("." + defaultsFile.getFileNameWithoutExtension(), ".tmp", false);
    juce::TemporaryFile tempFile (defaultsFile, temporary);
    {
        juce::FileOutputStream out (tempFile.getFile());
        if (!out.openedOk())
            return false;
        map.toXml()->writeTo (out);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return tempFile.overwriteTargetFileWithTemporary();
}
