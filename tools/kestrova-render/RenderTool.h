#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// The whole command: parses args, does the work, prints results to out and a one-line error to
// err. Returns the process exit code.
int runRenderTool (const juce::StringArray& args, std::ostream& out, std::ostream& err);
