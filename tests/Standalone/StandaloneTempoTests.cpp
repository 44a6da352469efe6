/*
 * Checks that a tempo set by hand drives the processor's synced delay time and that it survives
 * being stored in settings. The first test installs the tempo as play head, changes it through the
 * bar's text field and taps, and reads the resulting delay from the meter after a processed block.
 * The second restores stored strings, then saves and restores the outcome once more.
 */
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Standalone/StandaloneTempo.h"
#include "Standalone/StandaloneTempoBar.h"

#include <gtest/gtest.h>

namespace
{
// Takes the value in the parameter's own units; the id must belong to an existing parameter, as
// the pointer is used unchecked.
void setPlain (KestrovaAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (StandaloneTempo, ReachesTheProcessorsTempoSync)
{
    KestrovaAudioProcessor processor;
    StandaloneTempo tempo;
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (48000.0, 256);

    setPlain (processor, ParamIDs::syncEnabled, 1.0f);
    setPlain (processor, ParamIDs::noteDivision, 6.0f); // 1/4

    StandaloneTempoBar bar (tempo);
    // The synchronous notification delivers the edit before setText returns, so the tempo can be
    // checked on the next line.
    bar.bpmField.setText ("90", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tempo.getBpm(), 90.0);
    EXPECT_EQ (bar.bpmField.getText(), "90.0");

    // Text that is no tempo leaves it as it is; a number out of range is limited.
    bar.bpmField.setText ("fast", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tempo.getBpm(), 90.0);
    EXPECT_EQ (bar.bpmField.getText(), "90.0");
    bar.bpmField.setText ("1000", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tempo.getBpm(), 300.0);
    bar.bpmField.setText ("90", juce::sendNotificationSync);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // A quarter note at 90 BPM lasts 60000 / 90 = 666.67 ms.
    EXPECT_NEAR (processor.getMeters().currentDelayMs.load(), 666.67f, 0.01f);

    // Two taps 400 ms apart: 150 BPM, a quarter note of 400 ms.
    bar.tap (10000.0);
    bar.tap (10400.0);
    EXPECT_DOUBLE_EQ (tempo.getBpm(), 150.0);
    EXPECT_EQ (bar.bpmField.getText(), "150.0");
    processor.processBlock (buffer, midi);
    EXPECT_NEAR (processor.getMeters().currentDelayMs.load(), 400.0f, 0.01f);

    // The tempo is declared after the processor and destroyed before it, so the pointer has to be
    // withdrawn first.
    processor.setPlayHead (nullptr);
}

TEST (StandaloneTempo, IsKeptInTheSettingsWithinItsRange)
{
    // Finite numbers out of range end at 20 or 300, while anything else, an overflowing exponent
    // included, gives 120.
    struct Case
    {
        const char* stored; // nullptr: nothing stored
        double expectedBpm;
    } const cases[] = {
        { nullptr, 120.0 },          { "90", 90.0 },   { "87.5", 87.5 }, { "5", 20.0 },
        { "1000", 300.0 },           { "nan", 120.0 }, { "inf", 120.0 }, { "abc", 120.0 },
        { "1e999999999999", 120.0 }, { "", 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "nothing" : c.stored);
        juce::PropertySet settings;
        if (c.stored != nullptr)
            settings.setValue (StandaloneTempo::settingsKey, c.stored);

        StandaloneTempo tempo;
        tempo.restoreFrom (settings);
        EXPECT_DOUBLE_EQ (tempo.getBpm(), c.expectedBpm);

        juce::PropertySet saved;
        tempo.saveTo (saved);
        StandaloneTempo again;
        again.restoreFrom (saved);
        EXPECT_DOUBLE_EQ (again.getBpm(), tempo.getBpm());
    }
}
