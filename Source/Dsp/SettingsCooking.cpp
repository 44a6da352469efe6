#include "Dsp/SettingsCooking.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

bool isOn (float value) noexcept
{
    // Exactly 0.5 counts as off, and so does a non-finite value.
    return finiteOrZero (value) > 0.5f;
}

// Truncation toward zero, then limited to the list; limiting first keeps the conversion defined for
// any value and gives the same index.
int choiceIndex (float value, int numChoices) noexcept
{
    // std::clamp lets a NaN through and converting one to int is undefined, so finiteOrZero has to
    // come first. With 9 choices, 3.9 gives 3 and 12 gives 8.
    return static_cast<int> (std::clamp (finiteOrZero (value), 0.0f, static_cast<float> (numChoices - 1)));
}
} // namespace

float noteDivisionMs (int divisionIndex, double bpm) noexcept
{
    const auto factor = noteDivisionFactors[(size_t)std::clamp (divisionIndex, 0, (int)noteDivisionFactors.size() - 1)];
    // Division 4 at 120 BPM: 0.5 * (60000 / 120) = 250 ms.
    return static_cast<float> (factor * (60000.0 / std::max (bpm, 1.0)));
}

EngineSettings cookSettings (const RawParameterValues& raw, double hostBpm) noexcept
{
    EngineSettings s;

    s.delayTimeMs = isOn (raw.syncEnabled)
                        ? noteDivisionMs (choiceIndex (raw.noteDivision, (int)noteDivisionFactors.size()), hostBpm)
                        : finiteOrZero (raw.delayTimeMs);
    s.timeMode = choiceIndex (raw.delayTimeMode, 3);
    s.glideMs = std::clamp (finiteOrZero (raw.delayGlideMs), 1.0f, 2000.0f);

    s.feedback = finiteOrZero (raw.feedback);
    s.toneHz = finiteOrZero (raw.toneHz);
    s.filterType = choiceIndex (raw.filterType, 4);
    s.drive = finiteOrZero (raw.drive);
    s.pingPong = isOn (raw.pingPong);
    s.toneOn = isOn (raw.toneOn);

    s.characterOn = isOn (raw.characterOn);
    s.wowFlutterAmount = std::clamp (finiteOrZero (raw.wowFlutterAmount), 0.0f, 1.0f);
    s.reverseEnabled = isOn (raw.reverseEnabled);
    s.freeze = isOn (raw.freeze);
    s.duckAmount = finiteOrZero (raw.duckAmount);
    s.duckKey = isOn (raw.duckKey);

    s.reverbOn = isOn (raw.reverbOn);
    s.springMode = isOn (raw.reverbMode);
    s.reverbSize = finiteOrZero (raw.reverbSize);
    s.reverbDamp = finiteOrZero (raw.reverbDamp);
    s.reverbMix = finiteOrZero (raw.reverbMix);
    s.springCount = choiceIndex (raw.springCount, 3) + 1;
    s.springTension = std::clamp (finiteOrZero (raw.springTension), 0.0f, 1.0f);
    s.springMix = finiteOrZero (raw.springMix);

    s.dryWet = finiteOrZero (raw.dryWet);
    s.outputGain = juce::Decibels::decibelsToGain (finiteOrZero (raw.outputGainDb), -100.0f);

    s.echoSend = std::clamp (finiteOrZero (raw.echoSend), 0.0f, 1.0f);
    s.throwOn = isOn (raw.throwOn);
    return s;
}
