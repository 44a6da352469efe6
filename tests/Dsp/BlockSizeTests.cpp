// The loop works on whole blocks and on chunks within them (read weights worked out once per block,
// feedback written back a chunk at a time). None of that may change a single sample: the same input
// and settings must sound the same in blocks of 1, 7 or 512 samples.
#include "Dsp/EngineRig.h"

#include <gtest/gtest.h>

TEST (BlockSize, OutputIsTheSameSampleForSampleWhateverTheBlockSize)
{
    struct Case
    {
        const char* name;
        int timeMode;
        bool wow;
        float tapTimeMs; // short taps force short chunks
    };
    const Case cases[] = {
        { "repitch, wow, short tap", 0, true, 0.05f },
        { "fade, no wow", 1, false, 30.0f },
        { "jump, wow", 2, true, 300.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineSettings first;
        first.delayTimeMs = 3.0f; // with full wow the read comes within a sample of the write
        first.timeMode = c.timeMode;
        first.glideMs = 40.0f;
        first.feedback = 1.1f;
        first.drive = 0.7f;
        first.pingPong = true;
        first.characterOn = true;
        first.wowFlutterAmount = c.wow ? 1.0f : 0.0f;
        first.duckAmount = 0.3f;
        first.springMode = c.timeMode == 0;
        first.springCount = 3;
        first.springMix = 0.5f;
        first.reverbMix = 0.5f;
        auto second = first;
        second.delayTimeMs = 60.0f;
        second.filterType = 3;

        auto taps = noTaps();
        taps[1] = { true, c.tapTimeMs, 0.8f, -0.5f };
        taps[5] = { true, 45.0f, 0.4f, 0.9f };

        const auto input = makeNoise (2, 3584 * 2, 0.7f, 21);
        std::vector<juce::AudioBuffer<float>> outputs;
        for (int blockSize : { 1, 7, 512 })
        {
            EngineRig rig (48000.0, 2, blockSize);
            auto out = rig.run (slice (input, 0, 3584), first, taps);
            auto rest = rig.run (slice (input, 3584, 3584), second, taps);
            juce::AudioBuffer<float> whole (2, 3584 * 2);
            for (int ch = 0; ch < 2; ++ch)
            {
                whole.copyFrom (ch, 0, out, ch, 0, 3584);
                whole.copyFrom (ch, 3584, rest, ch, 0, 3584);
            }
            outputs.push_back (whole);
        }

        for (size_t i = 1; i < outputs.size(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < input.getNumSamples(); ++k)
                    ASSERT_EQ (outputs[i].getSample (ch, k), outputs[0].getSample (ch, k))
                        << "block size #" << i << ", channel " << ch << ", sample " << k;
        EXPECT_GT (outputs[0].getMagnitude (0, input.getNumSamples()), 0.1f);
    }
}
