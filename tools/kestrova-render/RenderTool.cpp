/*
 * Runs one command: the arguments are parsed, and the resulting mode picks a listing or a render.
 * A render checks the output path, gets audio from a file or the demo phrase, then sets up one
 * processor in layers: state file, preset, single assignments. The processed audio is written,
 * then the state file if asked for, and a one-line summary goes to out. The setup and save helpers
 * here report failure by returning false and filling an error string, which render prints to err
 * with exit code 1; arguments that do not parse give 2.
 */
#include "RenderTool.h"

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "OfflineRenderer.h"
#include "PresetLookup.h"
#include "RenderOptions.h"

#include "Core/ParameterIDs.h"
#include "Core/PluginState.h"
#include "Core/TapValueIds.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <cmath>
#include <unistd.h>

namespace
{
constexpr int ok = 0;
constexpr int failed = 1;
constexpr int usageError = 2;

// A gain of 0 has no finite level and prints as -inf, while 0.5 prints as -6.0 dBFS. Positive
// gains below the -200 dB floor are shown as that floor.
juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1) + " dBFS" : "-inf dBFS";
}

juce::String seconds (int samples, double sampleRate)
{
    return juce::String (samples / sampleRate, 2) + " s";
}

// A bar on the terminal for renders long enough to wait for; nothing when stderr is not a terminal.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled) : err (stream), shown (enabled) {}

    void update (double fraction)
    {
        if (!shown)
            return;
        // Redraws only when the whole percentage changes, however often the renderer calls. At a
        // fraction of 0.5, percent is 50 and filled is 20 of the 40 cells.
        const int percent = (int)(fraction * 100.0);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * width / 100;
        err << "\r[" << std::string ((size_t)filled, '#') << std::string ((size_t)(width - filled), ' ') << "] "
            << percent << "%" << std::flush;
    }

    // Blanks the line with 48 spaces, enough for the longest bar: 40 cells, two brackets, a space
    // and "100%" make 47 characters. lastPercent is still -1 if nothing was drawn, and then
    // nothing is cleared.
    void finish()
    {
        if (shown && lastPercent >= 0)
            err << "\r" << std::string ((size_t)width + 8, ' ') << "\r" << std::flush;
    }

private:
    static constexpr int width = 40;
    std::ostream& err;
    bool shown;
    int lastPercent = -1;
};

// Looks for a host parameter first and a tap value second; error is filled only when neither
// matches.
bool setParameterOrTap (KestrovaAudioProcessor& processor, const juce::String& id, float value, juce::String& error)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (id))
    {
        // setValueNotifyingHost takes a value from 0 to 1, so the plain units are converted;
        // convertTo0to1 also pulls an out-of-range value to the nearest legal one.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return true;
    }
    if (TapValueIds::all().contains (id, false))
    {
        processor.setTapValue (id, value);
        return true;
    }
    error = "unknown parameter or tap ID \"" + id + "\" (see --list-params; tap IDs look like tap3TimeMs)";
    return false;
}

bool restoreStateFile (KestrovaAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock block;
    if (!file.existsAsFile() || !file.loadFileAsData (block))
    {
        error = "cannot read state file " + file.getFullPathName();
        return false;
    }
    // setStateInformation returns nothing, so unusable data has to be caught here to be reported.
    if (PluginState::readDocument (block.getData(), (int)block.getSize()) == nullptr)
    {
        error = "state file " + file.getFullPathName() + " is not a saved Kestrova state";
        return false;
    }
    processor.setStateInformation (block.getData(), (int)block.getSize());
    return true;
}

bool saveStateFile (KestrovaAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // The block goes to a temporary file that then replaces the target, so a failed write leaves
    // an earlier state file as it was.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (!temporary.getFile().replaceWithData (block.getData(), block.getSize()) ||
        !temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write state file " + file.getFullPathName();
        return false;
    }
    return true;
}

// Prints one line per parameter: ID, minimum, maximum, default, then a unit or kind if there is
// one. getParameter returns null for an unknown ID, so each entry of hostOrder must exist in the
// processor's tree.
void listParameters (KestrovaAudioProcessor& processor, std::ostream& out)
{
    for (auto* id : ParamIDs::hostOrder)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // getDefaultValue is normalised, so it is converted to the plain units that --set takes.
        const auto defaultPlain = range.convertFrom0to1 (parameter->getDefaultValue());
        juce::String line = juce::String (id) + " " + juce::String (range.start) + " " + juce::String (range.end) +
                            " " + juce::String (defaultPlain);
        if (parameter->getLabel().isNotEmpty())
            line << " " << parameter->getLabel();
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            line << " choice:" << choice->choices.joinIntoString ("|");
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            line << " switch";
        else if (juce::String (id) == ParamIDs::feedback)
            line << " ratio";
        out << line << "\n";
    }
}

juce::String unknownPresetMessage (const PresetLookup& presets, const juce::String& name)
{
    auto message = "unknown preset \"" + name + "\"";
    const auto suggestions = presets.closestNames (name);
    if (!suggestions.isEmpty())
        message << "; did you mean \"" << suggestions.joinIntoString ("\", \"") << "\"?";
    return message;
}

int render (const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    const bool demo = options.mode == RenderOptions::Mode::demo;
    juce::String error;

    auto fail = [&] (const juce::String& message)
    {
        err << "kestrova-render: " << message << "\n";
        return failed;
    };

    // The output checks come before loading and rendering, so a bad path is reported without the
    // wait.
    if (!demo && options.input == options.output)
        return fail ("OUTPUT is the same file as INPUT; refusing to overwrite the input");
    if (!canWriteAudioFile (options.output, options.bits, options.floatingPoint, error))
        return fail (error);
    if (!options.output.getParentDirectory().isDirectory())
        return fail ("cannot write " + options.output.getFullPathName() + ": the folder does not exist");
    if (options.output.isDirectory())
        return fail ("OUTPUT " + options.output.getFullPathName() + " is a folder");

    LoadedAudio audio;
    if (demo)
    {
        audio.buffer = DemoPhrase::generate();
        audio.sampleRate = DemoPhrase::sampleRate;
    }
    else
    {
        auto loaded = readAudioFile (options.input, error);
        if (!loaded)
            return fail (error);
        audio = std::move (*loaded);
    }

    KestrovaAudioProcessor processor;
    if (!useChannelLayout (processor, audio.buffer.getNumChannels()))
        return fail ("cannot run with " + juce::String (audio.buffer.getNumChannels()) + " channels");

    if (options.stateFile != juce::File() && !restoreStateFile (processor, options.stateFile, error))
        return fail (error);

    PresetLookup presets (options.presetFolder);
    juce::String presetShown = "(state/defaults)";
    // A named preset comes first; "Default" stands in only for a demo with no preset file.
    // Otherwise the name stays empty, and the state or the processor's defaults are kept unless a
    // preset file is given.
    const auto presetName = options.presetName.isNotEmpty()                ? options.presetName
                            : (demo && options.presetFile == juce::File()) ? juce::String ("Default")
                                                                           : juce::String();
    if (presetName.isNotEmpty())
    {
        if (!presets.load (processor, presetName))
            return fail (unknownPresetMessage (presets, presetName));
        presetShown = presetName;
    }
    else if (options.presetFile != juce::File())
    {
        if (!loadPresetFile (processor, options.presetFile, error))
            return fail (error);
        presetShown = options.presetFile.getFileName();
    }

    // Applied last so single values override what the preset set; the first unknown ID stops the
    // run before any audio is rendered.
    for (const auto& assignment : options.assignments)
        if (!setParameterOrTap (processor, assignment.id, assignment.value, error))
            return fail (error);

    const double inputSeconds = audio.buffer.getNumSamples() / audio.sampleRate;
    // Only the input length counts towards the 3 s limit, not the tail.
    ProgressBar progress (err, !options.quiet && isatty (STDERR_FILENO) != 0 && inputSeconds > 3.0);

    OfflineRenderSettings settings;
    settings.sampleRate = audio.sampleRate;
    settings.blockSize = options.blockSize;
    settings.bpm = demo && options.bpm == 120.0 ? DemoPhrase::bpm : options.bpm;
    settings.tailSeconds = options.tailSeconds;
    // Holds a reference to progress, which outlives the renderOffline call below.
    settings.progress = [&progress] (double fraction) { progress.update (fraction); };

    const auto result = renderOffline (processor, audio.buffer, settings);
    // Clears the bar before an error or the summary is printed, so that text starts on an empty
    // line.
    progress.finish();

    if (!writeAudioFileAtomically (options.output, result.output, audio.sampleRate, options.bits, error))
        return fail (error);

    // Saved after the render, so the block holds the state as the render left it. If this fails,
    // the audio file has already been written, yet the exit code is 1 and no summary is printed.
    if (options.saveStateFile != juce::File() && !saveStateFile (processor, options.saveStateFile, error))
        return fail (error);

    out << (demo ? juce::String ("demo phrase") : options.input.getFileName()) << " ("
        << seconds (audio.buffer.getNumSamples(), audio.sampleRate) << ") -> " << options.output.getFullPathName()
        << " (" << seconds (result.output.getNumSamples(), audio.sampleRate) << "), "
        << juce::String (audio.sampleRate, 0) << " Hz, " << audio.buffer.getNumChannels() << " ch, preset "
        << presetShown << ", peak " << decibels (result.peak) << ", RMS " << decibels (result.rms) << "\n";
    return ok;
}
} // namespace

int runRenderTool (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto parsed = parseRenderArguments (args);
    if (!parsed.options)
    {
        err << "kestrova-render: " << parsed.error << " (see kestrova-render --help)\n";
        return usageError;
    }

    const auto& options = *parsed.options;
    switch (options.mode)
    {
        case RenderOptions::Mode::help: out << renderUsage(); return ok;

        case RenderOptions::Mode::listParams:
        {
            KestrovaAudioProcessor processor;
            listParameters (processor, out);
            return ok;
        }

        case RenderOptions::Mode::listPresets:
        {
            PresetLookup presets (options.presetFolder);
            for (const auto& name : presets.names())
                out << name << "\n";
            return ok;
        }

        case RenderOptions::Mode::showPreset:
        {
            PresetLookup presets (options.presetFolder);
            const auto values = presets.valuesOf (options.presetName);
            if (!values)
            {
                err << "kestrova-render: " << unknownPresetMessage (presets, options.presetName) << "\n";
                return failed;
            }
            for (const auto& [id, value] : *values)
                out << id << " " << juce::String (value) << "\n";
            return ok;
        }

        case RenderOptions::Mode::render:
        case RenderOptions::Mode::demo: return render (options, out, err);
    }
    // Each mode returns inside the switch; this is reached only for a value outside the enum.
    return failed;
}
