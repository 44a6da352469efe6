/*
 * Plays the same synthetic drum-like signal through every factory preset and checks that the
 * output is finite, audible and not too loud. Each preset is loaded into a processor of its own,
 * which is then prepared and fed block by block as a host would do.
 */
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 3;

// Decaying noise bursts four times a second, peaking at -6 dBFS, the same on both channels.
juce::AudioBuffer<float> makePercussiveSignal()
{
    const int length = (int)sampleRate * seconds;
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();

    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    juce::Random random (42);
    const int period = (int)sampleRate / 4;
    const int hitLength = (int)(0.03 * sampleRate);
    for (int start = 0; start < length; start += period)
        for (int i = 0; i < hitLength && start + i < length; ++i)
        {
            // The envelope falls from 1 to about 0.0025 (e to the power of -6) over the 1440
            // samples of a burst, which leaves near silence until the next one, 12000 samples
            // after the last began.
            const auto sample =
                0.5f * (2.0f * random.nextFloat() - 1.0f) * std::exp (-6.0f * (float)i / (float)hitLength);
            signal.setSample (0, start + i, sample);
            signal.setSample (1, start + i, sample);
        }
    return signal;
}
} // namespace

TEST (FactoryPresetRendering, EveryPresetGivesFiniteOutputAtASaneLevel)
{
    const auto input = makePercussiveSignal();

    for (const auto& preset : getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // A new processor for each preset, so no echo or reverb tail carries over from the one
        // before.
        KestrovaAudioProcessor processor;
        PresetBarState state (processor.getLiveSettings(), processor.getHostPrograms(), {});
        state.loadPresetByName (preset.name);

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        bool finite = true;
        float peak = 0.0f;

        // Only whole blocks are played: 144000 / 512 gives 281, and the last 128 samples are left
        // out.
        for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);

            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = block.getSample (ch, i);
                    // Needed beside the peak, because std::max keeps the old peak when the sample
                    // is NaN and would hide it.
                    finite = finite && std::isfinite (sample);
                    peak = std::max (peak, std::abs (sample));
                }
        }
        processor.releaseResources();

        EXPECT_TRUE (finite);
        // The limits are about 0.001 and 1.995 as plain amplitudes.
        EXPECT_GT (peak, juce::Decibels::decibelsToGain (-60.0f)) << "silent";
        EXPECT_LE (peak, juce::Decibels::decibelsToGain (6.0f)) << "above +6 dBFS";
    }
}
