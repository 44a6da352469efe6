#pragma once

#include <juce_core/juce_core.h>

// The list of factory presets for the manual, as Markdown: one table row per preset, in the order of
// the editor's preset list, with its key settings, made from the factory preset table itself so the
// documentation cannot drift from the code. The text is UTF-8 with "\n" line ends.
juce::String makePresetListMarkdown();
