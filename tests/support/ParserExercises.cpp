/*
 * Runs arbitrary bytes through the plugin's state and preset readers and returns the first broken
 * promise as text. A state block is restored, saved, restored again and saved again, so the two
 * saves can be compared. A preset is parsed, written to XML, parsed again and then driven through
 * the preset library. Both paths share one processor, put back to its defaults before it takes an
 * input, and nothing locks it, so calls must not overlap.
 */
#include "ParserExercises.h"

#include "Core/OutsideXml.h"
#include "Core/PluginState.h"
#include "Plugin/KestrovaAudioProcessor.h"
#include "Presets/PresetBarState.h"
#include "Presets/PresetFile.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace ParserExercises
{
namespace
{
// One processor for every input, prepared once; each input starts from the default settings.
struct SharedProcessor
{
    SharedProcessor()
    {
        processor.prepareToPlay (48000.0, blockSize);
        // Captured before any input is applied; taken later, one input's settings would become the
        // starting point of the next.
        processor.getStateInformation (defaults);
    }

    KestrovaAudioProcessor& fresh()
    {
        processor.setStateInformation (defaults.getData(), (int)defaults.getSize());
        return processor;
    }

    static constexpr int blockSize = 64;
    KestrovaAudioProcessor processor;
    juce::MemoryBlock defaults;
};

// Built on the first call rather than at program start, so main() can set up the message manager
// the processor needs.
SharedProcessor& shared()
{
    static SharedProcessor instance;
    return instance;
}

juce::MemoryBlock save (KestrovaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void processOneBlock (KestrovaAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, SharedProcessor::blockSize);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            buffer.setSample (c, k, k % 2 == 0 ? 0.25f : -0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals an identical NaN.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

juce::String stateBlock (const void* data, size_t size)
{
    auto& processor = shared().fresh();
    // The size parameter is an int, so a larger size is capped instead of wrapping to a negative
    // one.
    processor.setStateInformation (data, (int)std::min (size, (size_t)INT_MAX));

    const auto saved = save (processor);
    const auto document = PluginState::readDocument (saved.getData(), (int)saved.getSize());
    if (document == nullptr)
        return "the state saved after the restore does not read back";
    const auto* taps = document->getChildByName ("TapStates");
    if (taps == nullptr || taps->getNumChildElements() != 32)
        return "the state saved after the restore lacks the 32 tap values";

    // Compares two saves, not the save with the input, because damaged or partial input need not
    // match what is saved from it.
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    if (save (processor) != saved)
        return "a saved state does not restore to itself";

    processOneBlock (processor);
    return {};
}

juce::String presetFile (const void* data, size_t size)
{
    // Decoded as a file's text is (see PresetFile::read).
    const auto preset = PresetFile::fromText (OutsideXml::decodeText (data, size));
    // Bytes that hold no preset are a normal outcome, so this counts as a kept promise.
    if (!preset)
        return {};

    for (const auto& v : preset->values)
        if (!std::isfinite (v.value))
            return "a value that is not a number was read";

    const auto again = PresetFile::fromXml (*PresetFile::toXml (*preset));
    // The sizes must match before the loop below indexes both lists with one counter.
    if (!again || again->name != preset->name || again->values.size() != preset->values.size())
        return "the preset written and read back is another one";
    for (size_t i = 0; i < preset->values.size(); ++i)
        if (again->values[i].id != preset->values[i].id || !sameBits (again->values[i].value, preset->values[i].value))
            return "a value written and read back changed: " + preset->values[i].id;

    auto& processor = shared().fresh();
    PresetBarState library (processor.getLiveSettings(), processor.getHostPrograms(), juce::File());
    library.userPresets.push_back (*preset);
    library.loadPresetByName (preset->name);
    library.isModified();
    library.matchCurrentState();
    if (library.saveUserPreset (preset->name.trim().isEmpty() ? "x" : preset->name.trim()).fileWritten)
        return "a preset was written without a folder";

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        // Written as a negated range test so that NaN fails too: value < 0 || value > 1 would be
        // false for NaN and let it pass.
        if (!(value >= 0.0f && value <= 1.0f))
            return "a parameter left its range: " + parameter->getName (100);
    }
    return {};
}

juce::Array<juce::File> corpusFiles (const juce::String& parser, const juce::String& kind)
{
    // This source file sits in tests/support.
    const auto folder = juce::File (__FILE__).getParentDirectory().getSiblingFile ("fixtures").getChildFile ("fuzz");
    auto files = folder.getChildFile (parser).getChildFile (kind).findChildFiles (
        juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*");
    files.sort();
    return files;
}
} // namespace ParserExercises
