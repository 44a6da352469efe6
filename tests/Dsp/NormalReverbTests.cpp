// The Normal reverb is the framework's juce::Reverb computed on another schedule: every sample must be
// the framework's, bit for bit, whatever the channel count, sample rate, block size and parameter
// changes (which the framework smooths over 10 ms), including the long decay into denormal range.
#include "Dsp/NormalReverb.h"

#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST (NormalReverb, EverySampleIsTheFrameworkReverbsBitForBit)
{
    struct Case
    {
        const char* name;
        int numChannels;
        double sampleRate;
        int blockSize;
    };
    const Case cases[] = {
        { "stereo 48 kHz, 512", 2, 48000.0, 512 },   { "stereo 44.1 kHz, 1", 2, 44100.0, 1 },
        { "stereo 96 kHz, 4096", 2, 96000.0, 4096 }, { "stereo 22.05 kHz, 37", 2, 22050.0, 37 },
        { "mono 48 kHz, 512", 1, 48000.0, 512 },     { "mono 44.1 kHz, 129", 1, 44100.0, 129 },
    };

    juce::Reverb::Parameters settings[4];
    settings[0].wetLevel = 1.0f;
    settings[0].dryLevel = 0.0f;
    settings[1] = { 0.95f, 0.1f, 0.6f, 0.3f, 0.4f, 0.0f };
    settings[2] = { 0.2f, 0.9f, 1.0f, 0.0f, 1.0f, 1.0f }; // frozen
    settings[3] = { 0.7f, 0.45f, 0.8f, 0.1f, 0.0f, 0.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Reverb framework;
        NormalReverb ours;
        framework.setSampleRate (c.sampleRate);
        ours.setSampleRate (c.sampleRate);

        // Noise, then a long silence in which the tails decay towards denormal range.
        const auto numSamples = (int)(c.sampleRate * 3.0);
        auto expected = makeNoise (c.numChannels, numSamples, 0.8f, 3);
        for (int ch = 0; ch < c.numChannels; ++ch)
            expected.clear (ch, numSamples / 3, numSamples - numSamples / 3);
        auto actual = expected;

        for (int start = 0, block = 0; start < numSamples; start += c.blockSize, ++block)
        {
            // A new setting now and then, sometimes before the last one has settled.
            const auto& p = settings[(size_t)((start * 7 / (int)c.sampleRate) % 4)];
            framework.setParameters (p);
            ours.setParameters (p);

            const auto length = std::min (c.blockSize, numSamples - start);
            if (c.numChannels == 2)
            {
                framework.processStereo (expected.getWritePointer (0, start), expected.getWritePointer (1, start),
                                         length);
                ours.processStereo (actual.getWritePointer (0, start), actual.getWritePointer (1, start), length);
            }
            else
            {
                framework.processMono (expected.getWritePointer (0, start), length);
                ours.processMono (actual.getWritePointer (0, start), length);
            }
        }

        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_EQ (std::memcmp (expected.getReadPointer (ch), actual.getReadPointer (ch),
                                    sizeof (float) * (size_t)numSamples),
                       0)
                << "channel " << ch;

        // After a reset both start again from silence.
        framework.reset();
        ours.reset();
        auto again = makeNoise (c.numChannels, 1000, 0.5f, 4);
        auto againOurs = again;
        if (c.numChannels == 2)
        {
            framework.processStereo (again.getWritePointer (0), again.getWritePointer (1), 1000);
            ours.processStereo (againOurs.getWritePointer (0), againOurs.getWritePointer (1), 1000);
        }
        else
        {
            framework.processMono (again.getWritePointer (0), 1000);
            ours.processMono (againOurs.getWritePointer (0), 1000);
        }
        for (int ch = 0; ch < c.numChannels; ++ch)
            EXPECT_EQ (std::memcmp (again.getReadPointer (ch), againOurs.getReadPointer (ch), sizeof (float) * 1000),
                       0);
    }
}
