#include "PresetList.h"

#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"

#include <functional>
#include <map>

namespace
{
const juce::String minus = juce::CharPointer_UTF8 ("\xe2\x88\x92");
const juce::String dash = juce::CharPointer_UTF8 ("\xe2\x80\x94");
const juce::String enDash = juce::CharPointer_UTF8 ("\xe2\x80\x93");

// A number with at most maxDecimals decimals and no trailing zeros, with a true minus sign.
juce::String number (float value, int maxDecimals)
{
    auto text = juce::String ((double)value, maxDecimals);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    if (text == "-0")
        text = "0";
    return text.startsWithChar ('-') ? minus + text.substring (1) : text;
}

juce::String onOff (float value)
{
    return value > 0.5f ? "on" : "off";
}

// A preset's values by ID.
class PresetValues
{
public:
    explicit PresetValues (const Preset& preset)
    {
        for (const auto& v : preset.values)
            values[v.id] = v.value;
    }

    float operator[] (const juce::String& id) const
    {
        const auto found = values.find (id);
        return found != values.end() ? found->second : 0.0f;
    }

    bool isOn (const juce::String& id) const { return (*this)[id] > 0.5f; }

private:
    std::map<juce::String, float> values;
};

// The names of a choice parameter's entries, as the editor shows them.
class ChoiceNames
{
public:
    juce::String of (const char* parameterID, float index) const
    {
        if (auto* choice =
                dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter (parameterID)))
            if (choice->choices.size() > 0)
                return choice->choices[juce::jlimit (0, choice->choices.size() - 1, (int)index)];
        return number (index, 0);
    }

private:
    KestrovaAudioProcessor processor;
};

juce::String delayOf (const PresetValues& p, const ChoiceNames& names)
{
    if (p.isOn (ParamIDs::syncEnabled))
        return names.of (ParamIDs::noteDivision, p[ParamIDs::noteDivision]) + " (sync)";
    return number (p[ParamIDs::delayTimeMs], 1) + " ms";
}

juce::String filterOf (const PresetValues& p, const ChoiceNames& names)
{
    return names.of (ParamIDs::filterType, p[ParamIDs::filterType]) + ", " + number (p[ParamIDs::toneHz], 0) + " Hz";
}

juce::String characterOf (const PresetValues& p)
{
    if (!p.isOn (ParamIDs::characterOn))
        return "off";

    juce::StringArray effects;
    if (p[ParamIDs::wowFlutterAmount] > 0.0f)
        effects.add ("wow/flutter " + number (p[ParamIDs::wowFlutterAmount], 3));
    if (p.isOn (ParamIDs::reverseEnabled))
        effects.add ("reverse");
    if (p.isOn (ParamIDs::freeze))
        effects.add ("freeze");
    if (p[ParamIDs::duckAmount] > 0.0f)
        effects.add ("duck " + number (p[ParamIDs::duckAmount], 3));
    return effects.isEmpty() ? dash : effects.joinIntoString (", ");
}

juce::String reverbOf (const PresetValues& p, const ChoiceNames& names)
{
    if (!p.isOn (ParamIDs::reverbOn))
        return "off";

    if (p.isOn (ParamIDs::reverbMode))
    {
        const auto springs = names.of (ParamIDs::springCount, p[ParamIDs::springCount]);
        return "Spring: " + springs + (springs == "1" ? " spring" : " springs") + ", tension " +
               number (p[ParamIDs::springTension], 3) + ", mix " + number (p[ParamIDs::springMix], 3);
    }
    return "Normal: size " + number (p[ParamIDs::reverbSize], 3) + ", damping " + number (p[ParamIDs::reverbDamp], 3) +
           ", mix " + number (p[ParamIDs::reverbMix], 3);
}

juce::String tapsOf (const PresetValues& p)
{
    int count = 0;
    float first = 0.0f, last = 0.0f;
    for (int tap = 1; tap <= 8; ++tap)
    {
        if (!p.isOn (TapValueIds::make (tap, TapValueIds::Field::enabled)))
            continue;
        const auto time = p[TapValueIds::make (tap, TapValueIds::Field::timeMs)];
        first = count == 0 ? time : juce::jmin (first, time);
        last = count == 0 ? time : juce::jmax (last, time);
        ++count;
    }
    if (count == 0)
        return dash;
    if (count == 1)
        return "1 at " + number (first, 1) + " ms";
    return juce::String (count) + ", " + number (first, 1) + enDash + number (last, 1) + " ms";
}

// Settings that are not columns of the table: when every preset has the same value, the text says
// so once; a preset that differs gets it in an extra column.
struct SharedSetting
{
    const char* id;
    std::function<juce::String (float, const ChoiceNames&)> describe;
};

const std::vector<SharedSetting>& sharedSettings()
{
    static const std::vector<SharedSetting> settings{
        { ParamIDs::delayTimeMode,
          [] (float v, const ChoiceNames& names) { return "MODE " + names.of (ParamIDs::delayTimeMode, v); } },
        { ParamIDs::delayGlideMs, [] (float v, const ChoiceNames&) { return "GLIDE " + number (v, 0) + " ms"; } },
        { ParamIDs::toneOn, [] (float v, const ChoiceNames&) { return "the TONE section " + onOff (v); } },
        { ParamIDs::reverbOn, [] (float v, const ChoiceNames&) { return "the REVERB section " + onOff (v); } },
        { ParamIDs::multiTapSync, [] (float v, const ChoiceNames&) { return "SYNC LOCK " + onOff (v); } },
        { ParamIDs::echoSend, [] (float v, const ChoiceNames&) { return "SEND " + number (v * 100.0f, 1) + " %"; } },
        { ParamIDs::throwOn, [] (float v, const ChoiceNames&) { return "THROW " + onOff (v); } },
    };
    return settings;
}

juce::String joinedAsProse (const juce::StringArray& items)
{
    if (items.size() <= 1)
        return items.joinIntoString ("");
    auto head = items;
    head.remove (items.size() - 1);
    return head.joinIntoString (", ") + " and " + items[items.size() - 1];
}
} // namespace

juce::String makePresetListMarkdown()
{
    const auto& presets = getFactoryPresets();
    const ChoiceNames names;

    std::vector<PresetValues> values;
    for (const auto& preset : presets)
        values.emplace_back (preset);

    juce::StringArray shared;
    std::vector<const SharedSetting*> differing;
    for (const auto& setting : sharedSettings())
    {
        bool same = true;
        for (const auto& p : values)
            same = same && p[setting.id] == values.front()[setting.id];
        if (same && !values.empty())
            shared.add (setting.describe (values.front()[setting.id], names));
        else
            differing.push_back (&setting);
    }

    juce::String md;
    const auto line = [&md] (const juce::String& text) { md << text << "\n"; };

    line ("# Factory presets");
    line ("");
    line ("<!-- Made by tools/kestrova-manual-assets from the factory preset table; do not edit by hand. -->");
    line ("");
    line ("Kestrova comes with " + juce::String ((int)presets.size()) +
          " factory presets, listed here in the order of the editor's preset list (the order hosts "
          "show them in, too). Every one sets every control and all eight taps. Load one from the editor's "
          "preset list, from the host's program or preset menu, or with `kestrova-render --preset NAME`; see "
          "the [manual](manual.md#presets-and-templates).");
    line ("");
    if (!shared.isEmpty())
    {
        line ("All of them use " + joinedAsProse (shared) + ".");
        line ("");
    }
    line ("A preset holds SEND (\"Echo Send\" in the host) and THROW (\"Throw\") like every other control, "
          "so one saved mid-throw loads with THROW on. The MIDI map is not part of any preset or template: "
          "learned controllers belong to the instance and stay as they are when a preset loads; see "
          "[Playing it live](manual.md#playing-it-live).");
    line ("");
    line ("How to read the table:");
    line ("");
    line ("- **Delay**: a note division when the delay follows the tempo (SYNC on), or the free time in "
          "milliseconds.");
    line ("- **Feedback**, **Drive**, **Dry/wet** and **Output**: the DELAY, TONE and OUTPUT knobs.");
    line ("- **Filter**: the FILTER type and the TONE frequency in the feedback loop.");
    line ("- **Character**: the CHARACTER effects that are set, \"off\" when the section is switched off, " + dash +
          " when the section is on but none of its effects is set.");
    line ("- **Reverb**: the engine and its three controls.");
    line ("- **Taps**: how many of the eight MULTI-TAP taps sound, and from when to when.");
    line ("");

    juce::String header = "| # | Preset | Delay | Feedback | Filter | Drive | Ping pong | Character | Reverb | "
                          "Dry/wet | Output | Taps |";
    juce::String rule = "|---|---|---|---|---|---|---|---|---|---|---|---|";
    if (!differing.empty())
    {
        header << " Also |";
        rule << "---|";
    }
    line (header);
    line (rule);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& p = values[i];
        juce::StringArray cells{ juce::String ((int)i + 1),
                                 presets[i].name.replace ("|", "\\|"),
                                 delayOf (p, names),
                                 number (p[ParamIDs::feedback] * 100.0f, 1) + " %",
                                 filterOf (p, names),
                                 number (p[ParamIDs::drive], 3),
                                 onOff (p[ParamIDs::pingPong]),
                                 characterOf (p),
                                 reverbOf (p, names),
                                 number (p[ParamIDs::dryWet], 3),
                                 number (p[ParamIDs::outputGainDb], 2) + " dB",
                                 tapsOf (p) };
        if (!differing.empty())
        {
            juce::StringArray also;
            for (const auto* setting : differing)
                also.add (setting->describe (p[setting->id], names));
            cells.add (also.joinIntoString (", "));
        }
        line ("| " + cells.joinIntoString (" | ") + " |");
    }

    return md;
}
