#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One picture of the editor for the manual: its file name without extension ("editor-100",
// "delay-200", ...) and the image, opaque (RGB).
struct EditorPicture
{
    juce::String name;
    juce::Image image;
};

// Renders the real editor offscreen, at 100 % and 200 % zoom: the whole window, the header, each
// of the five panels, the REVERB panel once more with the Spring engine selected, the CHARACTER
// panel ducking under a key, the OUTPUT panel with THROW held, the DELAY panel with FEEDBACK
// waiting for MIDI learn, and the multi-tap timeline. Must run on the message thread; needs no
// screen.
//
// The editors shown are those of new processors (the "Default" preset, silent meters, no remembered
// MIDI map), with no templates, a zoom preference file and an update check that stay inside a
// temporary folder and the loopback interface, and no timer ever runs, so the pictures depend on
// nothing but the code.
std::vector<EditorPicture> renderEditorPictures();
