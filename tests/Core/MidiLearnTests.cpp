#include "Core/MidiLearn.h"
#include "Core/ParameterIDs.h"
#include "Core/PluginState.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

namespace
{
juce::MidiMessage cc (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}
juce::MidiMessage noteOn (int channel, int number, int velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, number, (juce::uint8)velocity);
}
juce::MidiMessage noteOff (int channel, int number)
{
    return juce::MidiMessage::noteOff (channel, number);
}

MidiBinding ccBinding (const char* id, int number, int channel = 1)
{
    return { id, { MidiTrigger::Kind::controller, number, channel }, false };
}
MidiBinding noteBinding (const char* id, int number, int channel, bool momentary)
{
    return { id, { MidiTrigger::Kind::note, number, channel }, momentary };
}

class MidiLearnTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 256); }

    // One block with the messages in it, then the message thread's turn.
    void play (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent (m, position++);
        processor.processBlock (audio, midi);
        EXPECT_TRUE (midi.isEmpty()); // no MIDI goes out
        learn().deliverMovesNow();
    }

    float plain (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }
    MidiLearn& learn() { return processor.getMidiLearn(); }

    KestrovaAudioProcessor processor{ juce::File() };
};
} // namespace

// Controllers over a knob's whole range, a switch's halves and a choice's even split; notes holding
// or flipping a switch; other channels and other numbers moving nothing.
TEST_F (MidiLearnTest, ControllersAndNotesMoveWhatTheyAreBoundTo)
{
    auto& feedback = *processor.getValueTreeState().getParameter (ParamIDs::feedback);
    struct Step
    {
        juce::MidiMessage message;
        const char* id;
        float expected;
    };
    struct Case
    {
        const char* name;
        MidiBinding binding;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "knob",
          ccBinding (ParamIDs::feedback, 21),
          { { cc (1, 21, 127), ParamIDs::feedback, 1.3f },
            { cc (1, 21, 0), ParamIDs::feedback, 0.0f },
            { cc (1, 21, 64), ParamIDs::feedback, feedback.convertFrom0to1 (64.0f / 127.0f) },
            { cc (2, 21, 127), ParamIDs::feedback, feedback.convertFrom0to1 (64.0f / 127.0f) },
            { cc (1, 22, 127), ParamIDs::feedback, feedback.convertFrom0to1 (64.0f / 127.0f) } } },
        { "switch by controller",
          ccBinding (ParamIDs::pingPong, 30, 16),
          { { cc (16, 30, 64), ParamIDs::pingPong, 1.0f },
            { cc (16, 30, 63), ParamIDs::pingPong, 0.0f },
            { cc (16, 30, 127), ParamIDs::pingPong, 1.0f } } },
        { "four choices",
          ccBinding (ParamIDs::filterType, 40),
          { { cc (1, 40, 32), ParamIDs::filterType, 1.0f },
            { cc (1, 40, 31), ParamIDs::filterType, 0.0f },
            { cc (1, 40, 95), ParamIDs::filterType, 2.0f },
            { cc (1, 40, 96), ParamIDs::filterType, 3.0f },
            { cc (1, 40, 127), ParamIDs::filterType, 3.0f } } },
        { "three choices",
          ccBinding (ParamIDs::springCount, 41),
          { { cc (1, 41, 42), ParamIDs::springCount, 0.0f },
            { cc (1, 41, 43), ParamIDs::springCount, 1.0f },
            { cc (1, 41, 85), ParamIDs::springCount, 1.0f },
            { cc (1, 41, 86), ParamIDs::springCount, 2.0f } } },
        { "momentary note",
          noteBinding (ParamIDs::throwOn, 60, 10, true),
          { { noteOn (10, 60), ParamIDs::throwOn, 1.0f },
            { noteOff (10, 60), ParamIDs::throwOn, 0.0f },
            { noteOn (10, 60), ParamIDs::throwOn, 1.0f },
            { noteOn (10, 60, 0), ParamIDs::throwOn, 0.0f }, // a note-on of velocity 0 ends a note
            { noteOn (9, 60), ParamIDs::throwOn, 0.0f } } },
        { "toggle note",
          noteBinding (ParamIDs::reverbOn, 62, 1, false),
          { { noteOn (1, 62), ParamIDs::reverbOn, 0.0f },
            { noteOff (1, 62), ParamIDs::reverbOn, 0.0f },
            { noteOn (1, 62), ParamIDs::reverbOn, 1.0f },
            { cc (1, 62, 0), ParamIDs::reverbOn, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (learn().bind (c.binding));
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE (i);
            play ({ c.steps[i].message });
            EXPECT_FLOAT_EQ (plain (c.steps[i].id), c.steps[i].expected);
        }
    }

    // Several moves in one block end at the last; a note never binds to a knob.
    play ({ cc (1, 21, 10), cc (1, 21, 127), cc (1, 21, 0) });
    EXPECT_EQ (plain (ParamIDs::feedback), 0.0f);
    EXPECT_FALSE (learn().bind (noteBinding (ParamIDs::drive, 50, 1, false)));
}

// The block a move arrives in already sounds with it, before the host hears of it on the message
// thread; the host then sees one gesture, and the move is no undo step.
TEST_F (MidiLearnTest, AMoveSoundsInItsBlockAndReachesTheHostAsAGesture)
{
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        int changes = 0, begins = 0, ends = 0;
    } listener;
    processor.addListener (&listener);

    setParameter (processor, ParamIDs::echoSend, 0.0f);
    setParameter (processor, ParamIDs::dryWet, 1.0f);
    setParameter (processor, ParamIDs::reverbOn, 0.0f);
    setParameter (processor, ParamIDs::syncEnabled, 0.0f);
    setParameter (processor, ParamIDs::delayTimeMs, 2.0f);
    ASSERT_TRUE (learn().bind (noteBinding (ParamIDs::throwOn, 60, 1, true)));
    for (int k = 0; k < 20; ++k)
        play ({}); // every smoother settled
    listener = {};

    // A block of input with the send shut is silent; with the note at its start, the block holds
    // the input's echo 2 ms (96 samples) on.
    const auto run = [&] (bool withNote)
    {
        juce::AudioBuffer<float> audio (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 256; ++k)
                audio.setSample (c, k, 0.5f);
        juce::MidiBuffer midi;
        if (withNote)
            midi.addEvent (noteOn (1, 60), 0);
        processor.processBlock (audio, midi);
        return audio.getMagnitude (0, 256);
    };
    EXPECT_EQ (run (false), 0.0f);
    EXPECT_GT (run (true), 0.2f);
    EXPECT_EQ (plain (ParamIDs::throwOn), 0.0f) << "the parameter moves on the message thread";

    learn().deliverMovesNow();
    EXPECT_EQ (plain (ParamIDs::throwOn), 1.0f);
    EXPECT_EQ (listener.begins, 1);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (listener.ends, 1);
    EXPECT_FALSE (processor.getEditHistory().canUndo());
    processor.removeListener (&listener);
}

TEST_F (MidiLearnTest, LearningBindsTheNextControllerAndMovesItFromAnyOtherControl)
{
    learn().startLearning (ParamIDs::feedback);
    EXPECT_EQ (learn().getLearningParameter(), ParamIDs::feedback);

    // A note does not bind to a knob; the controller does, and moves nothing as it binds.
    play ({ noteOn (1, 60) });
    EXPECT_EQ (learn().getLearningParameter(), ParamIDs::feedback);
    play ({ cc (3, 21, 127) });
    EXPECT_EQ (learn().getLearningParameter(), "");
    ASSERT_TRUE (learn().bindingFor (ParamIDs::feedback).has_value());
    EXPECT_EQ (learn().bindingFor (ParamIDs::feedback)->trigger.describe(),
               juce::String::fromUTF8 ("CC 21 \xc2\xb7 Ch 3"));
    EXPECT_EQ (plain (ParamIDs::feedback), 0.5f);

    // Learnt for another control, the controller moves there.
    learn().startLearning (ParamIDs::drive);
    play ({ cc (3, 21, 0) });
    EXPECT_FALSE (learn().bindingFor (ParamIDs::feedback).has_value());
    play ({ cc (3, 21, 127) });
    EXPECT_EQ (plain (ParamIDs::drive), 1.0f);
    EXPECT_EQ (plain (ParamIDs::feedback), 0.5f);

    // A switch takes a note, momentary for FREEZE and toggle for most others.
    learn().startLearning (ParamIDs::freeze);
    play ({ noteOn (10, 48) });
    ASSERT_TRUE (learn().bindingFor (ParamIDs::freeze).has_value());
    EXPECT_TRUE (learn().bindingFor (ParamIDs::freeze)->momentary);
    EXPECT_EQ (learn().bindingFor (ParamIDs::freeze)->trigger.describe(),
               juce::String::fromUTF8 ("Note C2 \xc2\xb7 Ch 10"));
    learn().startLearning (ParamIDs::pingPong);
    play ({ noteOn (1, 60) });
    EXPECT_FALSE (learn().bindingFor (ParamIDs::pingPong)->momentary);
    EXPECT_EQ (learn().bindingFor (ParamIDs::pingPong)->trigger.describe(),
               juce::String::fromUTF8 ("Note C3 \xc2\xb7 Ch 1"));

    // Cancelled, the next controller binds nothing.
    learn().startLearning (ParamIDs::toneHz);
    learn().cancelLearning();
    play ({ cc (1, 99, 5) });
    EXPECT_FALSE (learn().bindingFor (ParamIDs::toneHz).has_value());

    learn().forget (ParamIDs::drive);
    play ({ cc (3, 21, 0) });
    EXPECT_EQ (plain (ParamIDs::drive), 1.0f);
    learn().forgetAll();
    EXPECT_TRUE (learn().toXml()->getNumChildElements() == 0);
}

// The map belongs to the instance: the host state carries it, the A/B slots and presets do not.
TEST_F (MidiLearnTest, TheMapTravelsInTheHostStateAlone)
{
    ASSERT_TRUE (learn().bind (ccBinding (ParamIDs::feedback, 21, 2)));
    ASSERT_TRUE (learn().bind (noteBinding (ParamIDs::throwOn, 61, 10, false)));
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    KestrovaAudioProcessor other{ juce::File() };
    other.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (other.getMidiLearn().bindingFor (ParamIDs::feedback), learn().bindingFor (ParamIDs::feedback));
    EXPECT_EQ (other.getMidiLearn().bindingFor (ParamIDs::throwOn), learn().bindingFor (ParamIDs::throwOn));

    // Switching A/B keeps the map.
    ASSERT_TRUE (processor.getCompareSlots().switchTo (CompareSlots::Slot::b));
    EXPECT_TRUE (learn().bindingFor (ParamIDs::feedback).has_value());

    // A state from before MIDI learn leaves the map as it is.
    auto xml = PluginState::readDocument (state.getData(), (int)state.getSize());
    xml->deleteAllChildElementsWithTagName (MidiMap::xmlTag);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    other.setStateInformation (older.getData(), (int)older.getSize());
    EXPECT_TRUE (other.getMidiLearn().bindingFor (ParamIDs::feedback).has_value());
}

// Bindings from outside (a state, the defaults file) that the editor could not have made are left
// out; the rest of the map loads.
TEST_F (MidiLearnTest, BindingsThatMakeNoSenseAreIgnored)
{
    struct Case
    {
        const char* binding;
        bool kept;
    };
    const Case cases[] = {
        { R"(parameter="feedback" kind="cc" number="21" channel="1" mode="toggle")", true },
        { R"(parameter="throwOn" kind="note" number="0" channel="16" mode="momentary")", true },
        { R"(parameter="nothing" kind="cc" number="21" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="128" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="-1" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="2.5" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="21" channel="0" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="21" channel="17" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="nan" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="pitch" number="21" channel="1" mode="toggle")", false },
        { R"(parameter="feedback" kind="cc" number="21" channel="1")", false },
        { R"(parameter="feedback" kind="note" number="60" channel="1" mode="toggle")", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.binding);
        const auto xml = juce::parseXML (juce::String ("<MidiMap><Binding ") + c.binding + "/></MidiMap>");
        ASSERT_NE (xml, nullptr);
        learn().restoreFrom (*xml);
        EXPECT_EQ (learn().toXml()->getNumChildElements(), c.kept ? 1 : 0);
    }

    // Two bindings of one trigger or one control: the later one stands.
    const auto twice = juce::parseXML (R"(<MidiMap>
        <Binding parameter="feedback" kind="cc" number="21" channel="1" mode="toggle"/>
        <Binding parameter="drive" kind="cc" number="21" channel="1" mode="toggle"/>
        <Binding parameter="drive" kind="cc" number="22" channel="1" mode="toggle"/></MidiMap>)");
    learn().restoreFrom (*twice);
    EXPECT_FALSE (learn().bindingFor (ParamIDs::feedback).has_value());
    EXPECT_EQ (learn().bindingFor (ParamIDs::drive)->trigger.number, 22);

    // Anything but a map is none.
    learn().restoreFrom (*juce::parseXML ("<Something><Binding parameter=\"feedback\"/></Something>"));
    EXPECT_EQ (learn().toXml()->getNumChildElements(), 0);
}

TEST (MidiLearnDefaults, ARememberedMapIsWhereNewInstancesStart)
{
    const juce::TemporaryFile folder;
    const auto file = folder.getFile().getChildFile ("MIDI.settings");
    {
        KestrovaAudioProcessor first{ file };
        ASSERT_TRUE (first.getMidiLearn().bind (ccBinding (ParamIDs::feedback, 21)));
        ASSERT_TRUE (first.getMidiLearn().rememberAsDefault());
    }
    {
        KestrovaAudioProcessor second{ file };
        EXPECT_TRUE (second.getMidiLearn().bindingFor (ParamIDs::feedback).has_value());
    }

    // A damaged or foreign file, or none, starts with no map.
    for (const auto* text : { "<MidiMap><Binding", "\xff\xfe\x00garbage", "<Other/>" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (text));
        KestrovaAudioProcessor instance{ file };
        EXPECT_EQ (instance.getMidiLearn().toXml()->getNumChildElements(), 0);
    }
    folder.getFile().deleteRecursively();
    KestrovaAudioProcessor none{ juce::File() };
    EXPECT_FALSE (none.getMidiLearn().rememberAsDefault());
}
