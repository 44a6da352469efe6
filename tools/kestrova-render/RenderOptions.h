#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the command line asked for. Parsing only checks the shape of the arguments; whether files,
// presets and IDs exist is checked when the render is set up.
struct RenderOptions
{
    enum class Mode
    {
        render,
        demo,
        listPresets,
        showPreset,
        listParams,
        help
    };

    struct Assignment
    {
        juce::String id;
        float value = 0.0f;
    };

    Mode mode = Mode::render;
    juce::File input, output;
    juce::String presetName;
    juce::File presetFile, stateFile, saveStateFile, presetFolder;
    std::vector<Assignment> assignments;
    double bpm = 120.0;
    int blockSize = 512;
    std::optional<double> tailSeconds;
    int bits = 24;
    bool floatingPoint = false;
    bool quiet = false;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // set when options is empty
};

ParseResult parseRenderArguments (const juce::StringArray& args);

juce::String renderUsage();
