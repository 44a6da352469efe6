#pragma once

#include "Presets/Preset.h"

#include <vector>

// The 65 presets that ship with the plug-in, sorted by name without regard to case. Built on the
// first call, from any thread, exactly once; every later call returns the same list.
const std::vector<Preset>& getFactoryPresets();

// Builds the factory list afresh (getFactoryPresets keeps the one built on first use).
std::vector<Preset> buildFactoryPresets();

// A preset with every one of the 59 values: the given ones, the values all factory presets share
// (Repitch, 30 ms glide, tone and reverb sections on, Normal reverb engine with two springs at
// tension 0.5 and mix 0.35, multi-tap sync on) and all eight taps off.
Preset makePreset (const juce::String& name, bool syncEnabled, float delayTimeMs, int noteDivisionIndex, float feedback,
                   float toneHz, float drive, bool pingPong, float reverbSize, float reverbDamp, float reverbMix,
                   float dryWet, float outputGainDb, int filterTypeIndex, float wowFlutterAmount, bool reverseEnabled,
                   bool freeze, float duckAmount, bool characterOn);

// Switches the preset to the Spring engine with numberOfSprings (1..3) springs.
void useSpringReverb (Preset& preset, int numberOfSprings, float tension, float mix);

// Replaces the preset's 32 tap values with those of tap pattern `pattern`.
void applyTapPattern (Preset& preset, int pattern);
