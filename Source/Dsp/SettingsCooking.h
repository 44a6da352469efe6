#pragma once

#include "Dsp/EngineSettings.h"

#include <array>

// The audio parameters' plain values exactly as read from the host parameters, once per block.
struct RawParameterValues
{
    float syncEnabled = 1.0f;
    float delayTimeMs = 350.0f;
    float noteDivision = 4.0f;
    float delayTimeMode = 0.0f;
    float delayGlideMs = 30.0f;
    float feedback = 0.5f;
    float toneHz = 2000.0f;
    float drive = 0.2f;
    float pingPong = 0.0f;
    float reverbSize = 0.5f;
    float reverbDamp = 0.5f;
    float reverbMix = 0.25f;
    float dryWet = 0.35f;
    float outputGainDb = 0.0f;
    float filterType = 0.0f;
    float wowFlutterAmount = 0.2f;
    float reverseEnabled = 0.0f;
    float freeze = 0.0f;
    float duckAmount = 0.0f;
    float toneOn = 1.0f;
    float characterOn = 0.0f;
    float reverbOn = 1.0f;
    float reverbMode = 0.0f;
    float springCount = 1.0f;
    float springTension = 0.5f;
    float springMix = 0.35f;
    float duckKey = 0.0f;
    float echoSend = 1.0f;
    float throwOn = 0.0f;
};

// Length of each note division choice in quarter notes: 1/16T, 1/16, 1/16D, 1/8T, 1/8, 1/8D, 1/4, 1/2, 1/1.
inline constexpr std::array<float, 9> noteDivisionFactors{ 0.16666667f, 0.25f, 0.375f, 0.33333334f, 0.5f,
                                                           0.75f,       1.0f,  2.0f,   4.0f };

// The length of a note division at a tempo, in milliseconds (tempos below 1 BPM count as 1).
float noteDivisionMs (int divisionIndex, double bpm) noexcept;

// Turns the raw values into the engine's settings. A value that is not a finite number (a damaged
// state block or preset) counts as 0 before anything else is done with it.
EngineSettings cookSettings (const RawParameterValues& raw, double hostBpm) noexcept;
