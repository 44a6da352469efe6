// Switches are played while the music runs: no change of a switch, mode or bypass may click. A
// steady tone runs through the processor; one render flips a switch at a block boundary, the other
// leaves it. A click shows as a spike in the second difference of the output (the signal's own
// curvature is tiny for a low tone), so the changed render's largest second difference in the
// 100 ms after the change is held against the unchanged render's over the same span.
#include "Core/ParameterIDs.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "support/ParameterEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Setup = std::function<void (KestrovaAudioProcessor&)>;

constexpr float toneHz = 220.0f;
constexpr float toneAmplitude = 0.25118864f; // -12 dBFS
constexpr double settleSeconds = 1.0;
constexpr double spanSeconds = 0.1;
// A step that a switch leaves in the echo lines or a reverb is heard only an echo (or a reverb's
// comb) later: the same figure over a span that the main echo and the first taps come back in.
constexpr double longSpanSeconds = 0.6;
// The tone comes in gently, so that the echoes of its start (the taps reach 1.5 s back) are no clicks.
constexpr double toneFadeInSeconds = 0.1;

// A flip of the host's bypass is a change of which of the processor's calls runs the block. A second
// change (setupLater) may follow a few blocks after the first, inside its crossfade.
struct Render
{
    Setup setupBefore, setupAfter;
    bool bypassedBefore = false, bypassedAfter = false;
    Setup setupLater = nullptr;
    bool bypassedLater = false;
};

constexpr double laterSeconds = 0.008;

struct Rendered
{
    std::vector<float> left, right;
};

Rendered render (const Render& r, bool change, double sampleRate, int blockSize)
{
    KestrovaAudioProcessor p;
    r.setupBefore (p);
    p.prepareToPlay (sampleRate, blockSize);

    const auto settle = (int)(settleSeconds * sampleRate);
    const auto total = settle + (int)(longSpanSeconds * sampleRate) + 2 * blockSize;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    Rendered out;
    auto later = total;
    auto changed = false, changedLater = false;
    for (int start = 0; start < total; start += blockSize)
    {
        if (change && !changed && start >= settle)
        {
            r.setupAfter (p);
            changed = true;
            later = start + std::max (blockSize, (int)(laterSeconds * sampleRate));
        }
        if (change && r.setupLater != nullptr && !changedLater && start >= later)
        {
            r.setupLater (p);
            changedLater = true;
        }
        auto bypassed = r.bypassedBefore;
        if (changed)
            bypassed = changedLater ? r.bypassedLater : r.bypassedAfter;
        for (int k = 0; k < blockSize; ++k)
        {
            const auto phase = 2.0 * juce::MathConstants<double>::pi * toneHz * (double)(start + k) / sampleRate;
            const auto t = (double)(start + k) / sampleRate;
            const auto fadeIn = t < toneFadeInSeconds
                                    ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / toneFadeInSeconds)
                                    : 1.0;
            const auto x = toneAmplitude * (float)(fadeIn * std::sin (phase));
            block.setSample (0, k, x);
            block.setSample (1, k, x);
        }
        if (bypassed)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
        for (int k = 0; k < blockSize; ++k)
        {
            out.left.push_back (block.getSample (0, k));
            out.right.push_back (block.getSample (1, k));
        }
    }
    return out;
}

int changeIndex (double sampleRate, int blockSize)
{
    const auto settle = (int)(settleSeconds * sampleRate);
    return (settle + blockSize - 1) / blockSize * blockSize;
}

float largestSecondDifference (const Rendered& r, int from, int length)
{
    auto largest = 0.0f;
    for (const auto* channel : { &r.left, &r.right })
        for (int k = std::max (from, 1); k < from + length; ++k)
        {
            const auto& x = *channel;
            const auto v = std::abs (x[(size_t)k + 1] - 2.0f * x[(size_t)k] + x[(size_t)k - 1]);
            largest = std::max (largest, v);
        }
    return largest;
}

// How much larger the changed render's largest second difference is than the unchanged one's, over the
// span after the change and over the long span.
std::pair<float, float> spikesOf (const Render& r, double sampleRate, int blockSize)
{
    const auto unchanged = render (r, false, sampleRate, blockSize);
    const auto changed = render (r, true, sampleRate, blockSize);
    const auto from = changeIndex (sampleRate, blockSize);
    const auto spike = [&] (double seconds)
    {
        const auto length = (int)(seconds * sampleRate);
        return largestSecondDifference (changed, from, length) / largestSecondDifference (unchanged, from, length);
    };
    return { spike (spanSeconds), spike (longSpanSeconds) };
}

Setup set (std::vector<std::pair<const char*, float>> values)
{
    return [values] (KestrovaAudioProcessor& p)
    {
        for (const auto& [id, value] : values)
            setParameter (p, id, value);
    };
}

struct Case
{
    const char* name;
    Render render;
};

std::vector<Case> cases()
{
    const auto nothing = set ({});
    const auto spring = set ({ { ParamIDs::reverbMode, 1.0f } });
    const auto character = set ({ { ParamIDs::characterOn, 1.0f }, { ParamIDs::wowFlutterAmount, 0.0f } });
    const auto freezeOn =
        set ({ { ParamIDs::characterOn, 1.0f }, { ParamIDs::wowFlutterAmount, 0.0f }, { ParamIDs::freeze, 1.0f } });
    const auto reverseOn = set (
        { { ParamIDs::characterOn, 1.0f }, { ParamIDs::wowFlutterAmount, 0.0f }, { ParamIDs::reverseEnabled, 1.0f } });
    const auto characterOffWith = [] (const char* effect) {
        return set ({ { ParamIDs::wowFlutterAmount, 0.0f }, { effect, 1.0f } });
    };

    return {
        { "Reverb On -> off", { nothing, set ({ { ParamIDs::reverbOn, 0.0f } }) } },
        { "Reverb On -> on", { set ({ { ParamIDs::reverbOn, 0.0f } }), set ({ { ParamIDs::reverbOn, 1.0f } }) } },
        { "Reverb Mode -> Spring", { nothing, spring } },
        { "Reverb Mode -> Normal", { spring, set ({ { ParamIDs::reverbMode, 0.0f } }) } },
        { "Springs 2 -> 3", { spring, set ({ { ParamIDs::springCount, 2.0f } }) } },
        { "Springs 3 -> 1",
          { set ({ { ParamIDs::reverbMode, 1.0f }, { ParamIDs::springCount, 2.0f } }),
            set ({ { ParamIDs::springCount, 0.0f } }) } },
        { "Freeze -> on", { character, freezeOn } },
        { "Freeze -> off", { freezeOn, set ({ { ParamIDs::freeze, 0.0f } }) } },
        { "Reverse -> on", { character, reverseOn } },
        { "Reverse -> off", { reverseOn, set ({ { ParamIDs::reverseEnabled, 0.0f } }) } },
        { "Character On -> on with freeze",
          { characterOffWith (ParamIDs::freeze), set ({ { ParamIDs::characterOn, 1.0f } }) } },
        { "Character On -> on with reverse",
          { characterOffWith (ParamIDs::reverseEnabled), set ({ { ParamIDs::characterOn, 1.0f } }) } },
        { "Character On -> off with reverse", { reverseOn, set ({ { ParamIDs::characterOn, 0.0f } }) } },
        { "Character On -> on with ducking",
          { set ({ { ParamIDs::wowFlutterAmount, 0.0f }, { ParamIDs::duckAmount, 1.0f } }),
            set ({ { ParamIDs::characterOn, 1.0f } }) } },
        { "Duck Key -> Key (no key fed)",
          { set ({ { ParamIDs::characterOn, 1.0f },
                   { ParamIDs::wowFlutterAmount, 0.0f },
                   { ParamIDs::duckAmount, 1.0f } }),
            set ({ { ParamIDs::duckKey, 1.0f } }) } },
        { "Bypass -> on", { nothing, nothing, false, true } },
        { "Bypass -> off", { nothing, nothing, true, false } },
        { "Everything at once (a preset)",
          { set ({ { ParamIDs::characterOn, 1.0f }, { ParamIDs::wowFlutterAmount, 0.0f } }),
            set ({ { ParamIDs::reverseEnabled, 1.0f },
                   { ParamIDs::reverbMode, 1.0f },
                   { ParamIDs::springCount, 2.0f },
                   { ParamIDs::toneOn, 0.0f },
                   { ParamIDs::pingPong, 1.0f } }) } },
        // Flipped back inside the crossfade: it turns back from where it is.
        { "Freeze -> on -> off", { character, freezeOn, false, false, set ({ { ParamIDs::freeze, 0.0f } }) } },
        { "Reverse -> on -> off",
          { character, reverseOn, false, false, set ({ { ParamIDs::reverseEnabled, 0.0f } }) } },
        { "Reverb On -> off -> on",
          { nothing, set ({ { ParamIDs::reverbOn, 0.0f } }), false, false, set ({ { ParamIDs::reverbOn, 1.0f } }) } },
        { "Bypass -> on -> off", { nothing, nothing, false, true, nothing, false } },
        // A third change while two are fading waits for them.
        { "Freeze -> on -> off, Reverb On -> off",
          { character, freezeOn, false, false, set ({ { ParamIDs::freeze, 0.0f }, { ParamIDs::reverbOn, 0.0f } }) } },
    };
}
} // namespace

TEST (SwitchClicks, NoChangeOfASwitchClicks)
{
    for (const auto sampleRate : { 44100.0, 96000.0 })
        for (const auto blockSize : { 32, 512 })
            for (const auto& c : cases())
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (sampleRate) + " Hz, blocks of " +
                              juce::String (blockSize));
                const auto [spike, later] = spikesOf (c.render, sampleRate, blockSize);
                EXPECT_LE (spike, 3.0f);
                EXPECT_LE (later, 3.0f) << "over " << longSpanSeconds << " s";
                if (std::getenv ("KESTROVA_PRINT_SPIKES") != nullptr)
                    printf ("%-36s %6.0f Hz %4d: x%.1f (x%.1f over %.1f s)\n", c.name, sampleRate, blockSize, spike,
                            later, longSpanSeconds);
            }
}
