// The state block fuzzer's seeds (blocks the plug-in saved) and every input that once made it fail,
// put through the same exercise as the fuzzer.

#include "support/ParserExercises.h"

#include <gtest/gtest.h>

TEST (StateBlockCorpus, SeedsAndOnceFailingInputsRestoreSafely)
{
    int seeds = 0;
    for (const auto* kind : { "seeds", "regressions" })
        for (const auto& file : ParserExercises::corpusFiles ("state", kind))
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            juce::MemoryBlock data;
            ASSERT_TRUE (file.loadFileAsData (data));
            EXPECT_EQ (ParserExercises::stateBlock (data.getData(), data.getSize()), juce::String());
            seeds += juce::String (kind) == "seeds" ? 1 : 0;
        }
    EXPECT_GT (seeds, 0);
}
