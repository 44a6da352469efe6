/*
 * Filters the supplied order down to the controls that can take the keyboard now, then steps
 * through that list. It is rebuilt on every query, so a control that is hidden or disabled drops
 * out without any cache to update.
 */
#include "Editor/EditorFocusOrder.h"

#include <algorithm>

namespace
{
bool isShownWithin (const juce::Component& component, const juce::Component& root)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // The root's own visibility is ignored. A component that is not under the root at all ends
        // in the false below.
        if (!c->isVisible() && c != &root)
            return false;
        if (c == &root)
            return true;
    }
    return false;
}
} // namespace

EditorFocusOrder::EditorFocusOrder (juce::Component& r, Provider o) : root (r), order (std::move (o)) {}

std::vector<juce::Component*> EditorFocusOrder::reachable() const
{
    std::vector<juce::Component*> result;
    for (auto* c : order())
        if (c != nullptr && c->getWantsKeyboardFocus() && c->isEnabled() && isShownWithin (*c, root))
            result.push_back (c);
    return result;
}

juce::Component* EditorFocusOrder::getDefaultComponent (juce::Component*)
{
    const auto all = reachable();
    return all.empty() ? nullptr : all.front();
}

std::vector<juce::Component*> EditorFocusOrder::getAllComponents (juce::Component*)
{
    return reachable();
}

juce::Component* EditorFocusOrder::getNextComponent (juce::Component* current)
{
    return step (current, +1);
}

juce::Component* EditorFocusOrder::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

juce::Component* EditorFocusOrder::step (juce::Component* current, int direction)
{
    const auto all = reachable();
    if (all.empty())
        return nullptr;

    // A part of a control (a knob's value box being edited) counts as the control.
    auto found = all.end();
    // Climbs from the focused component until an ancestor is in the list, stopping short of the
    // root.
    for (auto* c = current; c != nullptr && c != &root && found == all.end(); c = c->getParentComponent())
        found = std::find (all.begin(), all.end(), c);

    // With no known position, Tab enters at the start and Shift+Tab at the end.
    if (found == all.end())
        return direction > 0 ? all.front() : all.back();

    const auto count = static_cast<int> (all.size());
    const auto index = static_cast<int> (found - all.begin());
    // Adding count keeps the dividend from going negative: stepping back from 0 of 3 gives (0 - 1
    // + 3) % 3 = 2.
    return all[static_cast<size_t> ((index + direction + count) % count)];
}
