#pragma once

#include "Dsp/EchoEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// The echo engine as it is played: a switch that changes the signal path, and the host's bypass,
// crossfade instead of switching from one sample to the next. (Reverse, and a reverb engine or spring
// coming in or going out, also ramp inside the engine itself: see EchoEngine.)
//
// Path switches. The path is what the reverb section and the character section route: the reverb in
// or out, its engine (room or spring), the number of springs the spring engine sums, freeze, and the
// ducking the character section gates (see pathOf). What the ducker listens to is no part of it: its
// follower goes on from where it is whether it hears the input or the key, so its gain moves smoothly. The live engine
// always runs with the settings exactly as given. When the given settings change the path, the live engine's whole
// state just before that block is copied into a fading engine, which goes on with the old path while taking every other
// setting as given (both hear the same input); the live engine takes the new path. With N = floor (0.02 x fs), t_j = j
// / N the framework's linear smoother from 0 to 1 at the j-th sample from the block of the change (j = 1 .. N) and a_j
// = 3 t_j^2 - 2 t_j^3 (FadeCurve.h), two things are blended at every such sample and channel:
//
//     the echo the live engine's reverb and output stage hear:  e = Pe + a_j x (Le - Pe)
//     the output:                                               out = P + a_j x (L - P)
//
// where Le is the live engine's own echo (its taps and main read, its grains, or its frozen loop) and
// L its output made from e; Pe and P are the fading engine's echo and output. The sample with t_j = 1
// and every one after it are the live engine's own, and the fading engine stops. A second path change
// during a fade turns back from where the fade is: the live state is copied into a second fading
// engine F2, which goes on hearing the echo e1 + h x (e2 - e1) (e1 the first fading engine F1's, e2
// its own, h the weight a had reached), P = F1 + h x (F2 - F1) and Pe is F2's blended echo, while t
// starts again from 0. A third change before that fade ends waits until it does (the live engine
// takes every other setting at once), so that no path is ever cut off.
//
// Bypass. With b = 3 t^2 - 2 t^3 of the processed share t (the same smoother over 0.02 s, towards 0
// while bypassed and 1 otherwise) and x the dry input, the engines hear b x x and out = x + b x (E - x),
// E being the output above. A block with t resting at 1 is E untouched; a bypassed block with t resting at 0 is the
// input untouched, and no engine runs (as a bypassed plug-in does), any fade being dropped.
//
// Outside fades every sample is the live engine's, bit for bit, so a fade leaves nothing behind but
// what the echo and the reverb heard during it.
class CrossfadingEngine
{
public:
    static constexpr double fadeSeconds = 0.02;
    static constexpr int maxFadingEngines = 2;

    // Prepares the live engine and the fading ones (each holds delay lines of its own); not for the
    // audio thread.
    void prepare (const juce::dsp::ProcessSpec& spec);
    bool isPrepared() const noexcept { return live.isPrepared(); }

    // Taken in at the start of the next block that runs the engine, as with the plain engine.
    void setSettings (const EngineSettings& newSettings) noexcept;
    void setTaps (const TapSettingsSet& newTaps) noexcept;

    // The buffer holds the dry input on entry and the output on return. `bypassed` is the host's
    // bypass of this block; the ducker's key, when a host feeds one, comes beside it (see EchoEngine).
    void process (juce::AudioBuffer<float>& buffer, bool bypassed = false, const float* const* keyChannels = nullptr,
                  int numKeyChannels = 0) noexcept;

    // Bypassed with the fade into the dry input over: a bypassed block would pass untouched.
    bool isRestingBypassed() const noexcept
    {
        return processedShare.getTargetValue() == 0.0f && !processedShare.isSmoothing();
    }

    // A path fade or a bypass fade is under way.
    bool isFading() const noexcept { return numFading > 0 || processedShare.isSmoothing(); }

    float getTapMeter (int index) const noexcept { return live.getTapMeter (index); }
    float getWetMeter() const noexcept { return live.getWetMeter(); }

    // What a switch routes. Two settings with the same path sound alike but for continuous values.
    struct SignalPath
    {
        bool reverb = false, spring = false;
        int springs = 0;
        bool freeze = false, ducking = false;

        bool operator== (const SignalPath& other) const noexcept;
        bool operator!= (const SignalPath& other) const noexcept { return !(*this == other); }
    };
    static SignalPath pathOf (const EngineSettings& settings) noexcept;

private:
    // The given settings with the switches that make up the path taken from another set.
    static EngineSettings withPathOf (EngineSettings settings, const EngineSettings& pathSource) noexcept;

    void takeTaps() noexcept;
    void takeSettings() noexcept;
    void giveEngines (const EngineSettings& forLive) noexcept;
    void startFade() noexcept;
    using EchoBlend = EchoEngine::EchoBlend;
    static int takeShares (juce::SmoothedValue<float>& share, juce::AudioBuffer<float>& into, int numSamples) noexcept;
    EchoBlend fadingEchoFor (int length) const noexcept;
    void blendFadingEngines (juce::AudioBuffer<float>& buffer, int fadeLength) noexcept;
    void blendTowardsDry (juce::AudioBuffer<float>& buffer, int length) noexcept;

    struct FadingEngine
    {
        EchoEngine engine;
        EngineSettings settings; // the given settings on the old path
        juce::AudioBuffer<float> buffer;
    };

    EchoEngine live;
    std::array<FadingEngine, maxFadingEngines> fading;
    int numFading = 0;
    float heldWeight = 0.0f; // h: the second fading engine's share against the first

    juce::SmoothedValue<float> liveShare{ 1.0f };      // a
    juce::SmoothedValue<float> processedShare{ 1.0f }; // b

    EngineSettings givenSettings, liveSettings;
    bool settingsPending = false;
    bool othersTakenWhileWaiting = false; // a waiting path change's other settings went to the engines
    TapSettingsSet givenTaps{};
    bool tapsPending = false;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> heldShares;      // h at each sample of the block
    juce::AudioBuffer<float> liveShares;      // a at each sample of the block
    juce::AudioBuffer<float> processedShares; // b at each sample of the block
};
