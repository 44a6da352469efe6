/*
 * Synthesises the phrase sample by sample into one stereo buffer. generate sizes and clears the
 * buffer, then walks the beats and hands each helper a start sample. The helpers add to what is
 * there, so overlapping sounds mix, and they stop at the buffer's end. They write channels 0 and 1
 * directly and so need a stereo buffer.
 */
#include "DemoPhrase.h"

#include <cmath>

namespace DemoPhrase
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

void addThump (juce::AudioBuffer<float>& buffer, int start)
{
    const int length = (int)(0.35 * sampleRate);
    double phase = 0.0;
    for (int i = 0; i < length && start + i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const double frequency = 50.0 + 90.0 * std::exp (-t * 30.0);
        // The pitch falls from 140 Hz towards 50 Hz, so phase is summed step by step; computing it
        // as frequency times t would bend the pitch wrongly.
        phase += twoPi * frequency / sampleRate;
        const float s = (float)(0.8 * std::sin (phase) * std::exp (-t * 9.0));
        buffer.addSample (0, start + i, s);
        buffer.addSample (1, start + i, s);
    }
}

// A pan of -0.4 gives gains of 1.4 left and 0.6 right; zero is the centre.
void addClick (juce::AudioBuffer<float>& buffer, int start, juce::Random& random, float pan)
{
    const int length = (int)(0.06 * sampleRate);
    for (int i = 0; i < length && start + i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const float s = (float)((random.nextFloat() * 2.0f - 1.0f) * 0.35 * std::exp (-t * 80.0));
        buffer.addSample (0, start + i, s * (1.0f - pan));
        buffer.addSample (1, start + i, s * (1.0f + pan));
    }
}

void addStab (juce::AudioBuffer<float>& buffer, int start, double rootHz)
{
    const double ratios[] = { 1.0, 1.189207, 1.498307 }; // a minor triad
    const int length = (int)(0.25 * sampleRate);
    for (int i = 0; i < length && start + i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        // The ramp reaches full level after 2.5 ms, which avoids a click at the start.
        const double envelope = std::min (1.0, t * 400.0) * std::exp (-t * 14.0);
        double left = 0.0, right = 0.0;
        for (size_t n = 0; n < std::size (ratios); ++n)
        {
            const double f = rootHz * ratios[n];
            // A little detune between the sides keeps the stab wide.
            left += std::sin (twoPi * f * t) + 0.3 * std::sin (twoPi * 2.0 * f * t);
            right += std::sin (twoPi * f * 1.003 * t) + 0.3 * std::sin (twoPi * 2.0 * f * 1.003 * t);
        }
        buffer.addSample (0, start + i, (float)(0.12 * envelope * left));
        buffer.addSample (1, start + i, (float)(0.12 * envelope * right));
    }
}
} // namespace

juce::AudioBuffer<float> generate()
{
    // At 120 BPM and 48 kHz a beat is 24000 samples and the buffer 192000. The last stab starts at
    // 180000 and lasts 12000, so it just fits.
    const double beat = 60.0 / bpm * sampleRate;
    const int bars = 2;
    juce::AudioBuffer<float> buffer (2, (int)(bars * 4 * beat));
    buffer.clear();
    // The fixed seed makes the click noise the same on every run.
    juce::Random random (120);

    for (int b = 0; b < bars * 4; ++b)
    {
        const int at = (int)(b * beat);
        if (b % 2 == 0)
            addThump (buffer, at);
        else
            addClick (buffer, at, random, b % 4 == 1 ? -0.4f : 0.4f);

        // The stab sits on the off-beat "and" of beats 2 and 4, the classic place for a dub skank.
        if (b % 2 == 1)
            addStab (buffer, at + (int)(beat / 2), b < 4 ? 220.0 : 196.0);
    }
    return buffer;
}
} // namespace DemoPhrase
