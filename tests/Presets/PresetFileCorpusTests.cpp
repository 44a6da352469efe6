// The preset file fuzzer's seeds (templates the preset library wrote) and every input that once
// made it fail, put through the same exercise as the fuzzer.

#include "support/ParserExercises.h"

#include <gtest/gtest.h>

TEST (PresetFileCorpus, SeedsAndOnceFailingInputsLoadSafely)
{
    int seeds = 0;
    for (const auto* kind : { "seeds", "regressions" })
        for (const auto& file : ParserExercises::corpusFiles ("preset", kind))
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            juce::MemoryBlock data;
            ASSERT_TRUE (file.loadFileAsData (data));
            EXPECT_EQ (ParserExercises::presetFile (data.getData(), data.getSize()), juce::String());
            seeds += juce::String (kind) == "seeds" ? 1 : 0;
        }
    EXPECT_GT (seeds, 0);
}
