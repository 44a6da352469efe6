#pragma once

#include <array>

// Everything the echo engine needs for one block, cooked from the host parameters by the processor
// (choices truncated and limited, switches decided, decibels turned into a gain, the note division
// turned into milliseconds). Defaults are those of a new plug-in at 120 BPM.
struct EngineSettings
{
    // Main delay
    float delayTimeMs = 250.0f; // not limited to the buffer
    int timeMode = 0;           // 0 Repitch, 1 Fade, 2 Jump
    float glideMs = 30.0f;      // 1 .. 2000

    // Feedback loop
    float feedback = 0.5f;
    float toneHz = 2000.0f;
    int filterType = 0; // 0 low pass, 1 high pass, 2 band pass, 3 notch
    float drive = 0.2f;
    bool pingPong = false;
    bool toneOn = true;

    // Character
    bool characterOn = false;
    float wowFlutterAmount = 0.2f; // 0 .. 1
    bool reverseEnabled = false;
    bool freeze = false;
    float duckAmount = 0.0f;
    bool duckKey = false; // the ducker listens to the key given with the block, not to the input

    // Reverb
    bool reverbOn = true;
    bool springMode = false;
    float reverbSize = 0.5f;
    float reverbDamp = 0.5f;
    float reverbMix = 0.25f;
    int springCount = 2;        // 1 .. 3
    float springTension = 0.5f; // 0 .. 1
    float springMix = 0.35f;

    // Output
    float dryWet = 0.35f;
    float outputGain = 1.0f; // linear

    // Send: the input's gain where it enters the delay lines, fully open while thrown
    float echoSend = 1.0f; // 0 .. 1
    bool throwOn = false;
};

// One tap of the tap set as loaded once per block. The engine limits what it reads.
struct TapSettings
{
    bool enabled = false;
    float timeMs = 0.0f;
    float level = 0.5f;
    float pan = 0.0f;
};

// How many echo taps there are: the engine's voices, the meters and the tap set all count from this.
inline constexpr int numTapVoices = 8;
using TapSettingsSet = std::array<TapSettings, numTapVoices>;
