#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <sstream>
#include <string>

// One run of a command-line tool's entry point, as its main () would make it, with what it printed.
struct ToolRun
{
    int exitCode = -1;
    std::string out, err;
};

using ToolEntryPoint = int (*) (const juce::StringArray& args, std::ostream& out, std::ostream& err);

inline ToolRun runToolEntryPoint (ToolEntryPoint tool, const juce::StringArray& args)
{
    std::ostringstream out, err;
    ToolRun run;
    run.exitCode = tool (args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}
