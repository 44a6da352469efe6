#pragma once

#include <juce_graphics/juce_graphics.h>

// The tap timeline's header icons, drawn in the current colour of g. Each fills its 22 x 22 hit
// box, whose left edge is given; the header fixes their vertical place (y 5 to 27).
void drawTrashIcon (juce::Graphics& g, float hitBoxLeft);
void drawDiceIcon (juce::Graphics& g, float hitBoxLeft);
