#pragma once

#include "Presets/Preset.h"

#include <vector>

// One tap of a factory tap pattern.
struct TapSpec
{
    int tapNumber; // 1..8
    float timeMs;
    float level;
    float pan;
};

// The factory presets' tap patterns 0..9; any other number gives pattern 9.
std::vector<TapSpec> getTapPattern (int pattern);

// The 32 tap values, in tap value ID order, of a pattern: a listed tap is on with its time, level
// and pan; every other tap n is off at n x 150 ms, level 0.5, centre.
std::vector<PresetValue> makeTapValues (const std::vector<TapSpec>& pattern);
