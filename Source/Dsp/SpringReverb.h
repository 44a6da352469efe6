#pragma once

#include "Dsp/IntegerDelayLine.h"
#include "Dsp/Vector/Forms.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>

// One dispersion stage of a spring: a whole-sample allpass.
struct SpringAllpass
{
    std::array<IntegerDelayLine, 2> line; // one per channel
    float g = 0.6f;
};

// One spring: three allpass stages into a recirculating tank.
struct SpringChain
{
    std::array<SpringAllpass, 3> allpasses;
    std::array<IntegerDelayLine, 2> tank; // one per channel
    std::array<float, 3> allpassTimesMs{ 3.7f, 6.3f, 10.0f };
    float tankTimeMs = 23.0f;
    float scale = 1.0f;
};

// The spring-tank reverb: up to three springs of different lengths averaged, only their tanks heard.
// Higher tension shortens every delay; each tank recirculates at 0.93.
class SpringReverb
{
public:
    static constexpr int maxChains = 3;

    // Each spring's length against the first's, and what its tank feeds back.
    static constexpr float chainScales[maxChains] = { 1.0f, 1.21f, 1.47f };
    static constexpr float tankFeedback = 0.93f;

    // How much longer than its nominal times every delay of a spring is at a tension (0..1).
    static constexpr float tensionStretch (float tension) noexcept { return 1.4f - 0.7f * tension; }

    // Sizes and clears every line; not for the audio thread.
    void prepare (double sampleRate);

    void setSettings (int chainCount, float tension) noexcept; // once per block

    // How many springs hear the echo: those from here on stop hearing it, the others start, each over
    // 0.02 s (its input ramps down or up), so that no spring's lines take a step when it comes in or
    // goes out; the first call after prepare sets them at once. A spring going out still runs until its
    // input is silent, but only the first springChainCount are ever summed.
    void setListeningChains (int count, bool atOnce) noexcept;
    // Some spring's input is still ramping down: it must run although nothing of it is heard.
    bool isFadingOut() const noexcept;

    // Takes over another tank's state (prepared for the same rate); allocates nothing.
    void copyStateFrom (const SpringReverb& other) noexcept;

    // Writes the spring reverb of the first min (channels, 2) channels of the input into the output,
    // which must not be the same buffer.
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output) noexcept;

private:
    IntegerDelayLine& lineOf (int line, int channel) noexcept;

public:
    std::array<SpringChain, maxChains> springChains;
    // Each spring's input gain, 0 .. 1; every spring listens until told otherwise.
    std::array<juce::SmoothedValue<float>, maxChains> inputLevels{
        { juce::SmoothedValue<float> (1.0f), juce::SmoothedValue<float> (1.0f), juce::SmoothedValue<float> (1.0f) }
    };
    int springChainCount = 2;
    float springTensionAmount = 0.5f;
    double springSampleRate = 44100.0;
};

// A run of one channel's springs goes one position down each line's ring per sample, so its last sample
// sits lowest: a line's reads and writes of the run, from that lowest position up.
struct SpringRunLine
{
    const float* read;
    float* write;
};

// A spring's allpass gains.
struct SpringGains
{
    float g1, g2, g3;
};

// A run of numChains springs over one channel, in memory order (see SpringRunLine): lines holds each
// spring's three allpass stages, then its tank; the input and the sum of the tanks come reversed, and
// each sample's sum adds the tanks in spring order, as the springs would one after the other. No read
// of a run reaches a write of it, so the stages of a sample need nothing of its neighbours and the
// lanes are consecutive samples (a kernel, see Vector/Forms.h).
template <typename V> struct SpringRuns
{
    static constexpr int linesPerChain = 4; // three allpass stages, then the tank

    static void run (const SpringRunLine* lines, const SpringGains* gains, int numChains, const float* input,
                     float* sum, int length) noexcept;
};

extern template class Vector::Forms<SpringRuns>;
