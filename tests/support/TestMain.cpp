#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's message manager and GUI subsystems must exist for processors and components.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
