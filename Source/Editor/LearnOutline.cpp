#include "Editor/LearnOutline.h"

// Visible itself and through every parent up to the surface: the window need not be on screen
// (the manual's pictures are painted offscreen).
bool LearnOutline::isShown (const juce::Component& control) const
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        if (c == &surface)
            return true;
        if (!c->isVisible())
            return false;
    }
    return false;
}
