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

    // Sizes every buffer for the sample rate and clears all audio memory; not for the audio thread.
    void prepare (const juce::dsp::ProcessSpec& spec);
    bool isPrepared() const noexcept { return delayBufferLength > 0; }

    // New settings. What depends on them (delay targets, coefficients, reverb tunings, smoother
    // targets) is worked out at the start of the next block, and again after prepare; settings that
    // did not change need not be given again, and a block without new ones spends nothing on them.
    void setSettings (const EngineSettings& newSettings) noexcept;

    // New taps, taken in at the start of the next block like new settings; until then (and after
    // prepare) the engine keeps the taps given last.
    void setTaps (const TapSettingsSet& newTaps) noexcept;

    // The buffer holds the dry input on entry and the output on return; the settings and taps are
    // the ones given last.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The same with the ducker's key beside it: numKeyChannels channels of at least the buffer's
    // length (0 or no pointers: no key fed). With the settings' duckKey on, the ducker listens to the
    // key's loudest channel instead of the input's, and to silence when no key is fed; with it off the
    // key is not read. The key is never heard in the output.
    void process (juce::AudioBuffer<float>& buffer, const float* const* keyChannels, int numKeyChannels) noexcept;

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

    float getTapMeter (int index) const noexcept { return meters.getTapMeter (index); }
    float getWetMeter() const noexcept { return meters.getWetMeter(); }

    int getDelayBufferLength() const noexcept { return delayBufferLength; }
    const LagrangeDelayLine& getDelayLine (int channel) const noexcept { return delayLines[(size_t)channel]; }

private:
    void applySettings() noexcept;
    float runLoop (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, float* duckGains) noexcept;
    template <int numChannels>
    float runLoopFor (const float* const* in, float* const* wet, int numSamples, float* duckGains) noexcept;
    int safeChunkLength() const noexcept;
    void runKeyDucker (const float* const* key, int numKeyChannels, int numSamples, float* duckGains) noexcept;
    float runFrozen (int numChannels, int numSamples) noexcept;
    void runReverb (bool reverbOn, bool springMode) noexcept;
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
    bool freezeOn = false;
    float duckAmount = 0.0f;
    bool duckOnKey = false;
    Ducker ducker;
    MultiTap multiTap;
    TapSettingsSet tapSettings{};
    bool tapsPending = true; // given or prepared since the voices were last updated
    LevelMeters meters;

    NormalReverb normalReverb;
    SpringReverb springReverb;

    juce::AudioBuffer<float> wetBuffer, reverbBuffer;

    // The ducking gain of every sample of the block, when the per-sample loop worked it out.
    juce::AudioBuffer<float> duckGainBuffer;

    juce::SmoothedValue<float> outputGainSmoother{ 1.0f };
    juce::SmoothedValue<float> dryWetSmoother{ 0.35f };
    juce::SmoothedValue<float> reverbMixSmoother{ 0.25f };
    juce::SmoothedValue<float> springMixSmoother{ 0.0f };
};
