#pragma once

#include "Dsp/Ducker.h"
#include "Dsp/EngineSettings.h"
#include "Dsp/FeedbackLoop.h"
#include "Dsp/LagrangeDelayLine.h"
#include "Dsp/LevelMeters.h"
#include "Dsp/MainDelayReader.h"
#include "Dsp/MultiTap.h"
#include "Dsp/NormalReverb.h"
#include "Dsp/ReverseGrains.h"
#include "Dsp/SpringReverb.h"
#include "Dsp/WowFlutter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// The whole echo: main delay with its time modes, feedback loop, character effects, taps, reverb and
// the output stage, processing one or two channels of a buffer in place. It knows nothing of hosts,
// parameters or windows: it gets cooked settings when they change and the tap set every block.
class EchoEngine
{
public:
    EchoEngine();

    // What the main delay lines hold, in seconds: the longest delay, with room for the wow/flutter.
    static constexpr double lineSeconds = 2.05;

    // Sizes every buffer for the sample rate and clears all audio memory; not for the audio thread.
    void prepare (const juce::dsp::ProcessSpec& spec);
    bool isPrepared() const noexcept { return delayBufferLength > 0; }

    // Takes over everything another engine holds (its settings, taps, lines, filters, smoothers, grains,
    // reverbs and meters), so that given the same input and settings both go on sample for sample
    // alike. Both must have been prepared with the same spec; nothing is allocated, so it may run on
    // the audio thread.
    void copyStateFrom (const EchoEngine& other) noexcept;

    // New settings. What depends on them (delay targets, coefficients, reverb tunings, smoother
    // targets) is worked out at the start of the next block, and again after prepare; settings that
    // did not change need not be given again, and a block without new ones spends nothing on them.
    void setSettings (const EngineSettings& newSettings) noexcept;

    // New taps, taken in at the start of the next block like new settings; until then (and after
    // prepare) the engine keeps the taps given last.
    void setTaps (const TapSettingsSet& newTaps) noexcept;

    // Another engine's echo to fade from: before the reverb and the output stage hear it, sample k < length
    // of this engine's echo w becomes from + shares[k] x (w - from); the samples after stay its own.
    struct EchoBlend
    {
        const float* const* from = nullptr;
        const float* shares = nullptr;
        int length = 0;
    };

    // The buffer holds the dry input on entry and the output on return; the settings and taps are
    // the ones given last.
    void process (juce::AudioBuffer<float>& buffer) noexcept { process (buffer, nullptr, 0); }

    // The same with the ducker's key beside it: numKeyChannels channels of at least the buffer's
    // length (0 or no pointers: no key fed). With the settings' duckKey on, the ducker listens to the
    // key's loudest channel instead of the input's, and to silence when no key is fed; with it off the
    // key is not read. The key is never heard in the output. An echo blend (see EchoBlend) may come
    // with it.
    void process (juce::AudioBuffer<float>& buffer, const float* const* keyChannels, int numKeyChannels,
                  const EchoBlend* blend = nullptr) noexcept;

    // The same with the block's taps, or its settings and taps, given with it.
    void process (juce::AudioBuffer<float>& buffer, const TapSettingsSet& taps) noexcept
    {
        setTaps (taps);
        process (buffer);
    }
    void process (juce::AudioBuffer<float>& buffer, const EngineSettings& newSettings,
                  const TapSettingsSet& taps) noexcept
    {
        setSettings (newSettings);
        process (buffer, taps);
    }

    // The echo of the last block, before the reverb: the taps and main read (or the grains, or the
    // frozen loop) as the output stage mixed them.
    const juce::AudioBuffer<float>& getEcho() const noexcept { return wetBuffer; }

    float getTapMeter (int index) const noexcept { return meters.getTapMeter (index); }
    float getWetMeter() const noexcept { return meters.getWetMeter(); }

    int getDelayBufferLength() const noexcept { return delayBufferLength; }
    const LagrangeDelayLine& getDelayLine (int channel) const noexcept { return delayLines[(size_t)channel]; }

private:
    void applySettings() noexcept;
    void setReverbListeners (const EngineSettings& s) noexcept;
    void blendEcho (const EchoBlend& blend, int numChannels) noexcept;
    float runLoop (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, float* duckGains) noexcept;
    template <int numChannels>
    float runLoopFor (const float* const* in, float* const* wet, int numSamples, float* duckGains) noexcept;
    int safeChunkLength() const noexcept;
    void runKeyDucker (const float* const* key, int numKeyChannels, int numSamples, float* duckGains) noexcept;
    float runFrozen (int numChannels, int numSamples) noexcept;
    void runReverb (bool reverbOn, bool springMode) noexcept;
    void runRoom (juce::AudioBuffer<float>& samples) noexcept;
    void runOutputStage (juce::AudioBuffer<float>& buffer, bool springMode, bool reverbOn,
                         const float* duckGains) noexcept;
    template <int fixedChannels>
    void runOutputStageFor (float* const* io, const float* const* wet, const float* const* reverb, int numChannels,
                            int numSamples, juce::SmoothedValue<float>& mixSmoother, const float* duckGains) noexcept;

    static constexpr int maxChunkLength = 32;

    double sampleRateHz = 44100.0;
    int delayBufferLength = 0;

    EngineSettings settings;
    bool settingsPending = true; // given or prepared since they were last applied
    std::array<LagrangeDelayLine, 2> delayLines;
    MainDelayReader mainDelay;
    FeedbackLoop feedbackLoop;
    WowFlutter wowFlutter;
    ReverseGrains reverseGrains;
    bool reverseOn = false;
    // The reversed grains' share of the loop: 0 straight, 1 reversed. While it ramps (over 0.02 s, the
    // weight r = 3t^2 - 2t^3 of the linear smoother's t), the grains take in the toned sample z as
    // always and give g; the loop goes on with z + r x (g - z) and the echo is s + r x (g - s), s being
    // the straight echo (main read plus taps). Steady at 0 or 1, the loop is exactly the straight or the
    // reversed one.
    juce::SmoothedValue<float> reverseShare{ 0.0f };
    bool freezeOn = false;
    // Going into freeze or out of it, the lines do not go from taking the input and the feedback to
    // looping their contents (or back) at once, a step that would come back an echo later: for 0.02 s
    // the loop runs as unfrozen and what the lines are given fades between what it computes and the
    // loop's own read (at the delay it loops at), written = fed + w x (looped - fed), with w the weight
    // 3t^2 - 2t^3 of this smoother's t (0 unfrozen, 1 frozen). Going in, the echo is the loop's read
    // from the first sample, exactly as when frozen.
    juce::SmoothedValue<float> frozenShare{ 0.0f };
    LagrangeDelayLine::Read loopedAt;
    float loopedDelay = 0.0f;
    float duckAmount = 0.0f;
    bool duckOnKey = false;
    Ducker ducker;
    MultiTap multiTap;
    TapSettingsSet tapSettings{};
    bool tapsPending = true; // given or prepared since the voices were last updated
    LevelMeters meters;

    NormalReverb normalReverb;
    SpringReverb springReverb;
    // A reverb engine never starts or stops hearing the echo at once: when it comes in (the section
    // on, the engine chosen) its input ramps up over 0.02 s from its own state, and when it goes out it
    // runs on, unheard, while its input ramps down, so that its lines hold no step when it comes back.
    // (The springs do the same spring by spring.)
    juce::SmoothedValue<float> roomInput{ 1.0f };
    // Whether the switches have a last state to fade from: not until the first settings after prepare.
    bool switchesKnown = false;

    // The input's gain where it enters the lines: the send, or fully open while thrown. It moves
    // linearly over sendRampSeconds, short enough to keep a snare's attack and long enough that a
    // throw leaves no step in the lines; steady at 1 the lines take the input exactly as it is.
    static constexpr double sendRampSeconds = 0.005;
    juce::SmoothedValue<float> sendGain{ 1.0f };

    juce::AudioBuffer<float> wetBuffer, reverbBuffer;
    juce::AudioBuffer<float> unheardReverb; // what a reverb engine going out makes

    // The ducking gain of every sample of the block, when the per-sample loop worked it out.
    juce::AudioBuffer<float> duckGainBuffer;

    juce::SmoothedValue<float> outputGainSmoother{ 1.0f };
    juce::SmoothedValue<float> dryWetSmoother{ 0.35f };
    juce::SmoothedValue<float> reverbMixSmoother{ 0.25f };
    juce::SmoothedValue<float> springMixSmoother{ 0.0f };
};
