#include "Editor/LearnOutline.h"

#include "Controls/Palette.h"
#include "Editor/ControlOutline.h"

namespace
{
// Visible itself and through every parent up to the surface: the window need not be on screen
// (the manual's pictures are painted offscreen).
bool isShownOn (const juce::Component& control, const juce::Component& surface)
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
} // namespace

LearnOutline::LearnOutline (juce::Component& s) : surface (s)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
}

LearnOutline::~LearnOutline() = default;

void LearnOutline::setTarget (juce::Component* control)
{
    target = control;
    update();
}

void LearnOutline::update()
{
    auto* control = target.getComponent();
    if (control == nullptr || !isShownOn (*control, surface))
    {
        setVisible (false);
        return;
    }

    const auto outline = ControlOutline::of (surface, *control);
    round = outline.round;
    setBounds (outline.area.expanded (margin));
    setVisible (true);
    repaint();
}

void LearnOutline::paint (juce::Graphics& g)
{
    ControlOutline::draw (g, getLocalBounds(), margin, thickness, round, Palette::accent);
}
