#pragma once

#include "Core/TapState.h"

#include <array>
#include <atomic>

// What the audio thread publishes once per block for the editor: the main delay's effective time,
// each tap's output level and the echo's level. A reader may see the previous block's values,
// which only delays the display. Beside them, whether the host feeds the side chain's key, set
// whenever the host changes the buses.
struct PublishedMeters
{
    std::atomic<float> currentDelayMs{ 500.0f };
    std::array<std::atomic<float>, numTaps> tapMeters{};
    std::atomic<float> wetMeter{ 0.0f };
    std::atomic<bool> keyFed{ false };
};
