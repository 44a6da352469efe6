// Writes the fuzzers' seed corpora into a fixtures folder: host state blocks as the plug-in saves
// them and user preset files as the preset library writes them, for the default settings and a
// spread of factory presets (taps, both reverb engines, every filter type). Run by hand when the
// formats change; the output is committed under tests/fixtures/fuzz.

#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/FactoryPresets.h"
#include "Presets/PresetBarState.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void writeState (KestrovaAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    file.replaceWithData (block.getData(), block.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kestrova_fuzz_seeds <fixtures/fuzz folder>\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto stateSeeds = root.getChildFile ("state").getChildFile ("seeds");
    const auto presetSeeds = root.getChildFile ("preset").getChildFile ("seeds");
    stateSeeds.createDirectory();
    presetSeeds.createDirectory();

    KestrovaAudioProcessor processor{ juce::File() }; // no remembered controller map
    writeState (processor, stateSeeds.getChildFile ("default.state"));

    // A controller map: a knob on a controller, a switch on a note.
    auto& midi = processor.getMidiLearn();
    midi.bind ({ "feedback", { MidiTrigger::Kind::controller, 21, 1 }, false });
    midi.bind ({ "throwOn", { MidiTrigger::Kind::note, 60, 10 }, true });
    writeState (processor, stateSeeds.getChildFile ("midi-map.state"));
    midi.forgetAll();

    PresetBarState library (processor.getLiveSettings(), processor.getHostPrograms(), presetSeeds);
    const auto& factory = getFactoryPresets();
    for (size_t i = 0; i < factory.size(); i += 6)
    {
        const auto& name = factory[i].name;
        library.loadPresetByName (name);
        writeState (processor, stateSeeds.getChildFile (juce::File::createLegalFileName (name) + ".state"));
        library.saveUserPreset (name);
    }

    // A template holding only a few values in another order, as a hand-made file may.
    juce::XmlElement partial ("KestrovaPreset");
    partial.setAttribute ("name", "Hand Made");
    for (const auto& [id, value] : { std::pair<const char*, double>{ "tap3Enabled", 1.0 },
                                     { "feedback", 0.9 },
                                     { "tap3TimeMs", 425.0 },
                                     { "syncEnabled", 0.0 } })
    {
        auto* param = partial.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }
    partial.writeTo (presetSeeds.getChildFile ("Hand Made.xml"));

    std::cout << "seeds written under " << root.getFullPathName() << "\n";
    return 0;
}
