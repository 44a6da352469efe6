// The audio thread must not allocate. Every heap allocation (operator new and the C allocator the
// framework's buffers use) is counted while the processor runs, with every feature on.
#include "Core/MidiLearn.h"
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// The C library's own entry points under their glibc names. The replacements below hand over to
// these, since calling malloc from inside malloc would recurse without end.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Per thread, so that only the thread that switches it on is counted: the test runner, the message
// thread and the starting of a thread add nothing, whatever they allocate meanwhile.
thread_local bool counting = false;
std::atomic<long> allocations{ 0 };

// Runs inside every replaced allocator, so it must not allocate or throw. Relaxed order is enough,
// as only the total matters and the tests read it on the counting thread or after joining it.
void noteAllocation() noexcept
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

// Defined in the test program, these take the place of the C library's versions for the libraries
// it loads too, not just for the code compiled here.
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // One call counts once, even where the block could have been resized in place: a realloc
        // on the audio thread is a failure either way.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // This call reports failure through its return value, with no exception and without
        // relying on errno.
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }
}

void* operator new (std::size_t size)
{
    // Goes to __libc_malloc directly. By way of the malloc above, one new would be counted twice.
    noteAllocation();
    // A request for zero bytes must still yield a non-null pointer, hence at least 1.
    if (auto* p = __libc_malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Counted by the operator it forwards to, so counting here as well would double it.
    return operator new (size);
}

void operator delete (void* pointer) noexcept
{
    __libc_free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    __libc_free (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    __libc_free (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    __libc_free (pointer);
}

namespace
{
// Through the parameter, as a host's automation sets it, so that the processor hears of it.
void set (KestrovaAudioProcessor& p, const char* id, float plainValue)
{
    // The ID must belong to a parameter of the tree, as the pointer is used unchecked. The plain
    // value is mapped to the 0 to 1 range that the host's side of a parameter works in.
    auto* parameter = p.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            buffer.setSample (c, k, random.nextFloat() - 0.5f);
}

void switchEverythingOn (KestrovaAudioProcessor& p)
{
    set (p, ParamIDs::characterOn, 1.0f);
    set (p, ParamIDs::wowFlutterAmount, 1.0f);
    set (p, ParamIDs::reverseEnabled, 1.0f);
    set (p, ParamIDs::duckAmount, 0.8f);
    set (p, ParamIDs::pingPong, 1.0f);
    set (p, ParamIDs::filterType, 3.0f);
    set (p, ParamIDs::feedback, 1.2f);
    set (p, ParamIDs::reverbMode, 1.0f);
    set (p, ParamIDs::springCount, 2.0f);
    for (size_t i = 0; i < TapSet::size(); ++i)
        p.getTapSet().setField (i, TapValueIds::Field::enabled, 1.0f);
}
} // namespace

// Shows that a zero in the other tests means something: one new and one malloc through HeapBlock
// must give exactly 2. Counting stops before the delete and the check, and the total is left at
// zero for the next test.
TEST (RealTime, CounterSeesBothAllocators)
{
    allocations = 0;
    counting = true;
    auto* object = new int (1);
    juce::HeapBlock<float> block ((size_t)64);
    counting = false;
    delete object;

    EXPECT_EQ (allocations.load(), 2);
    allocations = 0;
}

TEST (RealTime, ProcessBlockNeverAllocates)
{
    KestrovaAudioProcessor p;
    switchEverythingOn (p);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1);

    counting = true;
    for (int block = 0; block < 4000; ++block)
    {
        fillWithNoise (buffer, random);

        // Automation as the host would apply it between blocks: times, modes, engines and taps move.
        set (p, ParamIDs::delayTimeMode, (float)(block / 500 % 3));
        set (p, ParamIDs::noteDivision, (float)(block / 200 % 9));
        set (p, ParamIDs::toneHz, 200.0f + (float)(block % 50) * 150.0f);
        set (p, ParamIDs::freeze, block % 700 > 650 ? 1.0f : 0.0f);
        set (p, ParamIDs::reverbMode, block % 1000 < 500 ? 1.0f : 0.0f);
        set (p, ParamIDs::filterType, (float)(block / 300 % 4));
        p.getTapSet().setField ((size_t)(block % 8), TapValueIds::Field::timeMs, (float)(block % 1500));

        // Shorter blocks than prepared for, and empty ones, must not allocate either.
        const auto length = block % 7 == 0 ? 0 : (block % 5 == 0 ? 100 : 512);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, length);
        p.processBlock (view, midi);
    }
    counting = false;

    EXPECT_EQ (allocations.load(), 0);
}

TEST (RealTime, SwitchesFlippedEveryFewBlocksNeverAllocate)
{
    // Every switch that crossfades, and the host's bypass, flipped while fades are under way: copies of
    // the engine, fades that turn back and changes that wait for a fade must all reuse their memory.
    KestrovaAudioProcessor p;
    switchEverythingOn (p);
    p.prepareToPlay (96000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const char* switches[] = { ParamIDs::reverbOn, ParamIDs::reverbMode, ParamIDs::freeze, ParamIDs::reverseEnabled,
                               ParamIDs::characterOn };

    counting = true;
    for (int block = 0; block < 3000; ++block)
    {
        fillWithNoise (buffer, random);

        if (block % 3 == 0)
            set (p, switches[random.nextInt (5)], random.nextBool() ? 1.0f : 0.0f);
        if (block % 7 == 0)
            set (p, ParamIDs::springCount, (float)random.nextInt (3));

        const auto length = block % 11 == 0 ? 0 : (block % 5 == 0 ? 100 : 256);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, length);
        if (block / 40 % 2 == 1)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
    }
    counting = false;

    EXPECT_EQ (allocations.load(), 0);
}

// With the side chain on, the key's channels follow the main ones in the block and the ducker listens
// to them, then to the input again, as automation switches Duck Key.
TEST (RealTime, ProcessBlockWithTheKeyNeverAllocates)
{
    KestrovaAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    switchEverythingOn (p);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (2);

    counting = true;
    for (int block = 0; block < 2000; ++block)
    {
        fillWithNoise (buffer, random);

        set (p, ParamIDs::duckKey, block % 300 < 150 ? 1.0f : 0.0f);
        set (p, ParamIDs::freeze, block % 700 > 650 ? 1.0f : 0.0f);
        const auto length = block % 7 == 0 ? 0 : (block % 5 == 0 ? 100 : 512);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 4, 0, length);
        p.processBlock (view, midi);
    }
    counting = false;

    EXPECT_EQ (allocations.load(), 0);
}

// MIDI arriving in every block: bound and unbound controllers and notes, long system-exclusive
// messages, more moves than the message thread's queue holds, while another thread learns, binds,
// forgets and delivers the moves to the parameters as the message thread would.
TEST (RealTime, MidiMovesAndLearningNeverAllocateOnTheAudioThread)
{
    KestrovaAudioProcessor p{ juce::File() };
    switchEverythingOn (p);
    p.prepareToPlay (48000.0, 256);
    auto& learn = p.getMidiLearn();
    ASSERT_TRUE (learn.bind ({ ParamIDs::feedback, { MidiTrigger::Kind::controller, 21, 1 }, false }));
    ASSERT_TRUE (learn.bind ({ ParamIDs::throwOn, { MidiTrigger::Kind::note, 60, 1 }, true }));
    ASSERT_TRUE (learn.bind ({ ParamIDs::freeze, { MidiTrigger::Kind::note, 61, 1 }, false }));
    ASSERT_TRUE (learn.bind ({ ParamIDs::filterType, { MidiTrigger::Kind::controller, 22, 2 }, false }));

    std::atomic<bool> stop{ false };
    std::thread messageThread (
        [&]
        {
            for (int k = 0; !stop.load(); ++k)
            {
                if (k % 50 == 10)
                    learn.startLearning (ParamIDs::drive);
                if (k % 50 == 30)
                    learn.cancelLearning();
                if (k % 70 == 0)
                    learn.bind ({ ParamIDs::toneHz, { MidiTrigger::Kind::controller, 23, 1 }, false });
                if (k % 70 == 35)
                    learn.forget (ParamIDs::toneHz);
                learn.deliverMovesNow();
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    juce::Random random (4);
    const juce::uint8 sysex[600] = {};
    long audioAllocations = 0;
    for (int block = 0; block < 3000; ++block)
    {
        fillWithNoise (buffer, random);
        midi.clear();
        const auto moves = block % 100 == 0 ? 700 : 6; // now and then more than the queue holds
        for (int m = 0; m < moves; ++m)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + m % 2, 21 + m % 4, random.nextInt (128)), m % 256);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 3, (juce::uint8)100), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 3), 200);
        if (block % 10 == 0)
            midi.addEvent (sysex, (int)sizeof (sysex), 30);

        const auto before = allocations.load();
        counting = true;
        p.processBlock (buffer, midi);
        counting = false;
        audioAllocations += allocations.load() - before;
    }
    stop = true;
    messageThread.join();

    EXPECT_EQ (audioAllocations, 0);
}

TEST (RealTime, ProgramChosenOnTheAudioThreadNeverAllocates)
{
    // Some hosts change the program from their audio thread: the choice is only noted there.
    KestrovaAudioProcessor p;
    const auto programs = p.getNumPrograms();
    int mismatches = 0;
    allocations = 0;
    std::thread audioThread (
        [&]
        {
            counting = true;
            for (int k = 0; k < programs; ++k)
            {
                p.setCurrentProgram (k);
                // Read back at once, so a noted choice must already be reported. Mismatches are
                // summed up and checked after the join, because a failing check would itself
                // allocate while counting is on.
                mismatches += p.getCurrentProgram() != k ? 1 : 0;
            }
            counting = false;
        });
    audioThread.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (mismatches, 0);
}

TEST (RealTime, UndoRedoAndSlotSwitchesOnTheMessageThreadAddNothingToTheAudioThread)
{
    KestrovaAudioProcessor p;
    switchEverythingOn (p);
    p.prepareToPlay (48000.0, 512);
    auto& history = p.getEditHistory();

    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 };
    std::atomic<long> audioAllocations{ -1 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (2);
            const auto before = allocations.load();
            counting = true;
            while (!stop.load() || blocks.load() < 500)
            {
                fillWithNoise (buffer, random);
                p.processBlock (buffer, midi);
                ++blocks;
            }
            counting = false;
            audioAllocations = allocations.load() - before;
        });

    // The message thread edits as the editor would: steps, undo, redo, A/B switches and copies.
    for (int round = 0; round < 300; ++round)
    {
        history.recordStep (
            [&]
            {
                auto* feedback = p.getValueTreeState().getParameter (ParamIDs::feedback);
                feedback->beginChangeGesture();
                feedback->setValueNotifyingHost ((float)(round % 10) / 10.0f);
                feedback->endChangeGesture();
                p.setTapValue ("tap" + juce::String (1 + round % 8) + "TimeMs", (float)(round * 7 % 1500));
            });
        history.recordStep (
            [&] { p.getCompareSlots().switchTo (round % 2 == 0 ? CompareSlots::Slot::b : CompareSlots::Slot::a); });
        if (round % 5 == 0)
            history.recordStep ([&] { p.getCompareSlots().copyActiveToOther(); });
        history.undo();
        history.undo();
        history.redo();
    }
    stop = true;
    audio.join();

    EXPECT_GE (blocks.load(), 500);
    EXPECT_EQ (audioAllocations.load(), 0);
}
