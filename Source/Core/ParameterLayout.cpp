#include "Core/ParameterLayout.h"

#include "Core/OutsideNumber.h"
#include "Core/ParameterIDs.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID idOf (const char* id)
{
    return { id, ParamIDs::versionHint };
}

// A skew of 1 is linear; one below 1 gives the low end more of the control's travel. Delay Time
// with skew 0.3 reads about 199 ms at the middle, since 1 + 1999 * 0.5^(1/0.3) is about 199.3.
void addFloat (Layout& layout, const char* id, const char* name, float start, float end, float step, float skew,
               float defaultValue, const char* label = "")
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idOf (id), name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label)));
}

void addBool (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue));
}

// The parameter's plain value is the index of the choice, so reordering or inserting choices
// changes what saved values mean.
void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id), name, choices, defaultIndex));
}
} // namespace

juce::String percentToText (float value, int)
{
    return juce::String (value * 100.0f, 1) + "%";
}

float percentFromText (const juce::String& text)
{
    return (float)OutsideNumber::read (text) * 0.01f;
}

juce::String duckKeyToText (bool listensToKey, int)
{
    return listensToKey ? "Key" : "Input";
}

bool duckKeyFromText (const juce::String& text)
{
    // The value's own words, and the switch words and numbers a host may type for any switch.
    const auto t = text.trim();
    if (t.equalsIgnoreCase ("Key") || t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("yes") ||
        t.equalsIgnoreCase ("true"))
        return true;
    return OutsideNumber::read (t) > 0.5;
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    using namespace ParamIDs;
    Layout layout;

    addBool (layout, syncEnabled, "Tempo Sync", true);
    addFloat (layout, delayTimeMs, "Delay Time", 1.0f, 2000.0f, 0.1f, 0.3f, 350.0f, "ms");
    addChoice (layout, noteDivision, "Note Division",
               { "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4", "1/2", "1/1" }, 4);
    addBool (layout, multiTapSync, "Multi-Tap Sync Lock", true);
    addChoice (layout, delayTimeMode, "Delay Mode", { "Repitch", "Fade", "Jump" }, 0);
    addFloat (layout, delayGlideMs, "Delay Glide", 1.0f, 2000.0f, 1.0f, 0.3f, 30.0f, "ms");

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idOf (feedback), "Feedback", juce::NormalisableRange<float> (0.0f, 1.3f, 0.001f, 1.0f), 0.5f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (percentToText)
            .withValueFromStringFunction (percentFromText)));

    addFloat (layout, toneHz, "Tone", 200.0f, 8000.0f, 1.0f, 0.3f, 2000.0f, "Hz");
    addFloat (layout, drive, "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.2f);
    addBool (layout, pingPong, "Ping Pong", false);
    addFloat (layout, reverbSize, "Reverb Size", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addFloat (layout, reverbDamp, "Reverb Damping", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addFloat (layout, reverbMix, "Reverb Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.25f);
    addFloat (layout, dryWet, "Dry/Wet", 0.0f, 1.0f, 0.001f, 1.0f, 0.35f);
    addFloat (layout, outputGainDb, "Output Gain", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f, "dB");
    addChoice (layout, filterType, "Filter Type", { "Low Pass", "High Pass", "Band Pass", "Notch" }, 0);
    addFloat (layout, wowFlutterAmount, "Wow/Flutter", 0.0f, 1.0f, 0.001f, 1.0f, 0.2f);
    addBool (layout, reverseEnabled, "Reverse", false);
    addBool (layout, freeze, "Freeze", false);
    addFloat (layout, duckAmount, "Duck", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addBool (layout, toneOn, "Tone On", true);
    addBool (layout, characterOn, "Character On", false);
    addBool (layout, reverbOn, "Reverb On", true);
    addBool (layout, reverbMode, "Reverb Mode", false);
    addChoice (layout, springCount, "Springs", { "1", "2", "3" }, 1);
    addFloat (layout, springTension, "Spring Tension", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addFloat (layout, springMix, "Spring Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.35f);

    // What the ducker listens to: the plug-in's own input, or the side chain's key.
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (duckKey), "Duck Key", false,
                                                            juce::AudioParameterBoolAttributes()
                                                                .withStringFromValueFunction (duckKeyToText)
                                                                .withValueFromStringFunction (duckKeyFromText)));

    // The send into the delay lines, and the throw that opens it fully while held.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        idOf (echoSend), "Echo Send", juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f), 1.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (percentToText)
            .withValueFromStringFunction (percentFromText)));
    addBool (layout, throwOn, "Throw", false);

    return layout;
}
