/*
 * Turns the argument list into a RenderOptions in one left-to-right pass, then settles the mode
 * and the file names once the options are known. The first bad option ends the parse with a
 * message and no options. Values are range-checked as they are read, while rules that span several
 * arguments, such as the number of files or --preset against --preset-file, wait until after the
 * loop. The usage text is separate from the parser, so a new option needs both a branch in the
 * loop and a line in the text.
 */
#include "RenderOptions.h"

#include <cmath>

namespace
{
// A whole-text number: "0.5", "-3", "1e-3". Trailing junk ("12ms") or "nan" is rejected.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // start points into trimmed, so trimmed has to stay alive until the end checks are done.
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    // end equal to start means no number was read, and a character left at end means trailing
    // text: for "12ms" end stops at the m. The finite test also rejects "inf" and an overflow such
    // as 1e999.
    if (end == start || *end != '\0' || !std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

juce::String renderUsage()
{
    return "usage: kestrova-render INPUT OUTPUT [options]\n"
           "       kestrova-render --demo OUTPUT [options]\n"
           "       kestrova-render --list-presets | --show-preset NAME | --list-params\n"
           "\n"
           "Runs audio through the Kestrova echo offline. INPUT is WAV, AIFF or FLAC (mono or stereo);\n"
           "OUTPUT's extension (.wav, .aif/.aiff, .flac) names its format.\n"
           "\n"
           "options:\n"
           "  --preset NAME        load a factory preset or a user template\n"
           "  --preset-file PATH   load a template file directly\n"
           "  --preset-folder DIR  folder of user templates (default: the user's own)\n"
           "  --set ID=VALUE       set a parameter (plain units) or a tap value; repeatable, after the preset\n"
           "  --state FILE         restore a saved host state block first\n"
           "  --save-state FILE    write the host state block at the end\n"
           "  --bpm N              host tempo (default 120)\n"
           "  --block N            block size (default 512)\n"
           "  --tail SECONDS       length of the echo tail (default: until silent for 1 s, at most 30 s)\n"
           "  --bits 16|24|32f     output sample format (default 24; 32f is WAV only)\n"
           "  --quiet              no progress bar\n";
}

ParseResult parseRenderArguments (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;
    bool demo = false;

    auto fail = [] (const juce::String& message) { return ParseResult{ std::nullopt, message }; };

    for (int i = 0; i < args.size(); ++i)
    {
        // Still refers to the option name after needValue has moved i on, so error messages can
        // quote it.
        const auto& arg = args[i];

        // Takes the next argument as the value and steps i past it, so the loop does not see it
        // again. A leading dash is not looked at: in "--tail -1" the -1 is taken as the value and
        // fails the range check, not as an unknown option.
        auto needValue = [&] (juce::String& out) -> bool
        {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };

        juce::String value;
        // Modes overwrite each other, so the last one given wins. --demo is held in its own flag
        // and counts only if the mode is still render after the loop.
        if (arg == "--help" || arg == "-h")
            options.mode = RenderOptions::Mode::help;
        else if (arg == "--demo")
            demo = true;
        else if (arg == "--list-presets")
            options.mode = RenderOptions::Mode::listPresets;
        else if (arg == "--list-params")
            options.mode = RenderOptions::Mode::listParams;
        else if (arg == "--quiet" || arg == "-q")
            options.quiet = true;
        else if (arg == "--show-preset")
        {
            if (!needValue (options.presetName))
                return fail ("--show-preset needs a preset name");
            options.mode = RenderOptions::Mode::showPreset;
        }
        else if (arg == "--preset")
        {
            if (!needValue (options.presetName))
                return fail ("--preset needs a preset name");
        }
        else if (arg == "--preset-file" || arg == "--state" || arg == "--save-state" || arg == "--preset-folder")
        {
            if (!needValue (value) || value.isEmpty())
                return fail (arg + " needs a file path");
            // A relative path is resolved against the working directory; getChildFile returns an
            // absolute path as it is.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            if (arg == "--preset-file")
                options.presetFile = file;
            else if (arg == "--state")
                options.stateFile = file;
            else if (arg == "--save-state")
                options.saveStateFile = file;
            else
                options.presetFolder = file;
        }
        else if (arg == "--set")
        {
            if (!needValue (value) || !value.containsChar ('='))
                return fail ("--set needs ID=VALUE");
            // Splits at the first '=': "tap3TimeMs=250" gives the ID tap3TimeMs and 250, while
            // "a=b=1" leaves "b=1", which is not a number.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = parseNumber (value.fromFirstOccurrenceOf ("=", false, false));
            if (id.isEmpty())
                return fail ("--set needs ID=VALUE");
            if (!number)
                return fail ("--set " + value + ": the value is not a number");
            // Kept in command-line order, so when an ID is repeated the later value is applied
            // last.
            options.assignments.push_back ({ id, (float)*number });
        }
        else if (arg == "--bpm" || arg == "--tail" || arg == "--block")
        {
            if (!needValue (value))
                return fail (arg + " needs a number");
            const auto number = parseNumber (value);
            if (!number)
                return fail (arg + " " + value + ": not a number");
            if (arg == "--bpm")
            {
                if (*number < 1.0 || *number > 999.0)
                    return fail ("--bpm must be between 1 and 999");
                options.bpm = *number;
            }
            else if (arg == "--tail")
            {
                if (*number < 0.0 || *number > 3600.0)
                    return fail ("--tail must be between 0 and 3600 seconds");
                // A given 0 stays distinct from no --tail, which leaves the optional empty.
                options.tailSeconds = *number;
            }
            else
            {
                // Comparing with floor refuses 512.5, and the range limit keeps the cast to int
                // below from overflowing.
                if (*number < 1.0 || *number > 65536.0 || std::floor (*number) != *number)
                    return fail ("--block must be a whole number between 1 and 65536");
                options.blockSize = (int)*number;
            }
        }
        else if (arg == "--bits")
        {
            if (!needValue (value))
                return fail ("--bits needs 16, 24 or 32f");
            if (value == "16" || value == "24")
                options.bits = value.getIntValue();
            else if (value == "32f")
            {
                // 32 can only come from "32f"; a plain "32" ends in the error below.
                options.bits = 32;
                options.floatingPoint = true;
            }
            else
                return fail ("--bits " + value + ": use 16, 24 or 32f");
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return fail ("unknown option " + arg);
        else
            positional.add (arg);
    }

    // Help ignores leftover file names, but a bad option has already failed in the loop.
    if (options.mode == RenderOptions::Mode::help)
        return { options, {} };

    if (options.mode != RenderOptions::Mode::render)
    {
        if (!positional.isEmpty())
            return fail ("unexpected argument " + positional[0]);
        return { options, {} };
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (demo)
    {
        if (positional.size() != 1)
            return fail ("--demo needs exactly one OUTPUT file");
        options.mode = RenderOptions::Mode::demo;
        options.output = cwd.getChildFile (positional[0]);
    }
    else
    {
        if (positional.size() != 2)
            return fail ("need INPUT and OUTPUT files (see --help)");
        options.input = cwd.getChildFile (positional[0]);
        options.output = cwd.getChildFile (positional[1]);
    }

    if (options.presetName.isNotEmpty() && options.presetFile != juce::File())
        return fail ("use either --preset or --preset-file, not both");

    return { options, {} };
}
