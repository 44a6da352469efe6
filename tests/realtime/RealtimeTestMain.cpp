#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's message manager must exist for processors.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
