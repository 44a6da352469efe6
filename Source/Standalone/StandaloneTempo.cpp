/*
 * Holds one atomic tempo that typed, tapped or stored values reach through setBpm, and reports it
 * as the play head's position.
 */
#include "Standalone/StandaloneTempo.h"

#include "Core/OutsideNumber.h"

#include <cmath>

void StandaloneTempo::setBpm (double newBpm) noexcept
{
    // Checked first because limiting would let NaN through.
    if (std::isfinite (newBpm))
        bpm.store (juce::jlimit (minBpm, maxBpm, newBpm));
}

void StandaloneTempo::restoreFrom (const juce::PropertySet& settings)
{
    // The settings file is outside input: anything but a finite number gives the default.
    const auto text = settings.getValue (settingsKey).trim();
    // Text without a digit must not be read as 0, which would be limited to 20 BPM instead of
    // giving 120.
    const auto isNumber = text.containsOnly ("0123456789.+-eE") && text.containsAnyOf ("0123456789");
    const auto value = isNumber ? OutsideNumber::read (text) : defaultBpm;
    setBpm (std::isfinite (value) ? value : defaultBpm);
}

void StandaloneTempo::saveTo (juce::PropertySet& settings) const
{
    settings.setValue (settingsKey, getBpm());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandaloneTempo::getPosition() const
{
    PositionInfo info;
    info.setBpm (getBpm());
    return info;
}
