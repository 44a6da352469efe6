#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <iterator>
#include <vector>

// The Normal reverb: the framework's algorithmic reverb (juce::Reverb: eight parallel combs into four
// series allpasses per channel, with the framework's tunings, parameter mapping, 10 ms smoothing and
// denormal guard), computed with the same operations in the same order, so that every output sample
// is bit for bit the framework's.
//
// What differs is the schedule. The framework steps all 24 filters one sample at a time and wraps
// every filter's position with an integer division, which costs more than the filtering itself. Here
// a block is cut where a filter's position wraps, so that within a run every filter reads and writes
// consecutive samples: the combs of both channels advance side by side in SIMD lanes (each comb is
// its own recursion; the lanes compute exactly what the scalar steps do, see CombBank.h), and each allpass,
// whose delay is longer than the run, filters the whole run at once, several samples per instruction.
class NormalReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    NormalReverb();

    // Sizes the filters for the sample rate and clears them; not for the audio thread.
    void setSampleRate (double sampleRate);
    void reset() noexcept;

    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // In place, like the framework's processStereo and processMono.
    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    // The framework's comb tunings (samples at 44.1 kHz) and the right channel's spread.
    static constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    static constexpr int stereoSpread = 23;
    static constexpr double tuningSampleRate = 44100.0;
    static constexpr int numCombs = static_cast<int> (std::size (combTunings));
    static constexpr int numAllPasses = static_cast<int> (std::size (allPassTunings));

    // What each comb feeds back at a room size (0..1), unless frozen.
    static constexpr float combFeedback (float roomSize) noexcept { return roomSize * 0.28f + 0.7f; }

private:
    static constexpr int numChannels = 2;
    static constexpr int maxRunLength = 64;

    struct Filter
    {
        std::vector<float> buffer;
        int size = 0, index = 0;

        void setSize (int newSize);
        void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }
        int untilWrap() const noexcept { return size - index; }
        void advance (int numSamples) noexcept
        {
            index += numSamples;
            if (index >= size)
                index -= size;
        }
    };

    int runLength (int remaining, int numFilterChannels) noexcept;
    void advanceChannel (size_t channel, int length) noexcept;
    void fillSmoothedValues (int length, bool stereo) noexcept;
    template <int numCombChannels> void runCombs (const float* input, float* const* sums, int length) noexcept;
    void runAllPasses (int channel, float* samples, int length) noexcept;

    Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<Filter, numCombs>, numChannels> comb;
    std::array<std::array<Filter, numAllPasses>, numChannels> allPass;
    std::array<float, numCombs * numChannels> combLast{}; // channel 0's combs, then channel 1's
    // Samples until the first of a channel's filters wraps its position; 0 when not known.
    std::array<int, numChannels> untilChannelWraps{};
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    // A run's smoothed values, one per sample.
    std::array<float, maxRunLength> dampRun{}, feedbackRun{}, dryRun{}, wet1Run{}, wet2Run{};
};
