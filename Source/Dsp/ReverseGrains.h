#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Reverse playback of the loop signal in 300 ms slices: each channel writes one slice while it plays
// the previous one backwards, with 5 ms linear fades at both ends of every slice.
class ReverseGrains
{
public:
    static constexpr int numChannels = 2;

    // Sizes and zero-fills the slice buffers; not for the audio thread.
    void prepare (double sampleRate);

    // Takes the toned sample of one channel and returns the grain output.
    float process (int channel, float input) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        auto& i = reverseWriteIndex[c];
        auto& b = reverseActiveBuffer[c];

        reverseBuffers[c][(size_t)b][(size_t)i] = input;

        const auto G = grainLength;
        const auto F = grainFadeLength;
        auto envelope = 1.0f;
        if (i < F)
            envelope = static_cast<float> (i) / static_cast<float> (F);
        else if (i >= G - F)
            envelope = static_cast<float> (G - i - 1) / static_cast<float> (F);

        const auto output = envelope * reverseBuffers[c][(size_t)(1 - b)][(size_t)(G - i - 1)];

        if (++i == G)
        {
            i = 0;
            b = 1 - b;
        }
        return output;
    }

    int grainLength = 0, grainFadeLength = 0;
    std::array<std::array<std::vector<float>, 2>, numChannels> reverseBuffers;
    std::array<int, numChannels> reverseWriteIndex{}, reverseActiveBuffer{};
};
