#pragma once

#include "Dsp/EngineSettings.h"

#include <atomic>

// One echo tap of the tap set. Each field is its own atomic so the message thread can edit a tap
// while the audio thread reads it, without a lock; a block may see a tap half updated, never a
// torn field.
struct TapState
{
    std::atomic<bool> enabled{ false };
    std::atomic<float> timeMs{ 0.0f };
    std::atomic<float> level{ 0.5f };
    std::atomic<float> pan{ 0.0f };
};

// The tap set holds a tap for every voice the engine has.
inline constexpr int numTaps = numTapVoices;
