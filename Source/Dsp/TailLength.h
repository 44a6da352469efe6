#pragma once

#include "Dsp/EngineSettings.h"

// How long the output goes on after the input falls silent: until the recirculating loop has fallen
// by 60 dB behind the last tap to read it, plus the reverb's own decay. Infinite while the loop holds
// (freeze) or grows (a loop gain of 1 or more, which the drive then holds at a bounded level).
namespace TailLength
{
// The longest finite tail reported. It covers every loop that falls by 60 dB in a usable time, the
// slowest of them a 2 s delay at 90 % feedback (about 2 min 15 s); only loops with a gain above about
// 0.95 at the longest delay take longer, and they sound like a hold. A host keeps calling a plug-in
// through its tail, so this is also what a silent input may cost at most, and what a render that
// adds the tail adds.
inline constexpr double maxTailSeconds = 300.0;

// The small-signal gain of one trip round the loop: the feedback times the drive curve's slope at
// zero (the drive acts only with the tone section on). The tone filter's gain, at most 1 in every
// type, is left out, so this is an upper bound.
double loopGain (const EngineSettings& settings) noexcept;

// Seconds, or infinity.
double seconds (const EngineSettings& settings, const TapSettingsSet& taps) noexcept;
} // namespace TailLength
