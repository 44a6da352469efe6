/*
 * Turns a shared typeface into a sized and spaced font by copying, leaving the typeface itself
 * unchanged.
 */
#include "Controls/FontHelper.h"

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float extraKerningFactor)
{
    const auto base = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    return base.withHeight (height).withExtraKerningFactor (extraKerningFactor);
}
