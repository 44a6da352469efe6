/*
 * Runs one reader against one processor through a list of changes and asks after each whether the
 * reader noticed. Asking clears the answer, so the question is put twice: first for the expected
 * result, then for false. The rows share both objects and build on each other, so their order
 * matters.
 */
#include "Plugin/KestrovaAudioProcessor.h"
#include "Core/ParameterIDs.h"
#include "Core/ParameterReader.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

#include <functional>

// The audio thread cooks settings only when the reader says a parameter moved, so every way a value
// changes must reach it, and a block in which nothing changed must not look like one.
TEST (ParameterReader, TellsOfEveryChangeAndOfNothingElse)
{
    KestrovaAudioProcessor p;
    ParameterReader reader (p.getValueTreeState());
    EXPECT_TRUE (reader.changedSinceLastCheck()) << "the first check reads the values";
    EXPECT_FALSE (reader.changedSinceLastCheck());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool heard;
    };
    // The first row moves feedback to 0.9, which is what makes the second row a true repeat;
    // swapped, both expectations would fail.
    const Case cases[] = {
        { "a new value", [&] { setParameter (p, ParamIDs::feedback, 0.9f); }, true },
        { "the same value again", [&] { setParameter (p, ParamIDs::feedback, 0.9f); }, false },
        { "the tap editor's sync lock, which the audio side does not read",
          [&] { setParameter (p, ParamIDs::multiTapSync, 0.0f); }, false },
        { "a state restored",
          [&]
          {
              KestrovaAudioProcessor other;
              setParameter (other, ParamIDs::dryWet, 0.8f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              p.setStateInformation (state.getData(), (int)state.getSize());
          },
          true },
        { "a factory program", [&] { p.setCurrentProgram ((p.getCurrentProgram() + 1) % p.getNumPrograms()); }, true },
    };
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ (reader.changedSinceLastCheck(), c.heard) << c.what;
        EXPECT_FALSE (reader.changedSinceLastCheck()) << c.what << ": told once";
    }
    // The last row loaded a program, so this also shows that the values the reader hands out
    // follow a program change.
    EXPECT_FLOAT_EQ (reader.read().dryWet, p.getValueTreeState().getRawParameterValue (ParamIDs::dryWet)->load());
}
