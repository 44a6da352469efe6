#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The order in which Tab and Shift+Tab move through the editor's controls: panel by panel (header,
// DELAY, TONE, CHARACTER, REVERB, OUTPUT, MULTI-TAP) rather than row by row across the window.
// The editor supplies the full order; controls that are hidden, disabled (a bypassed section) or
// do not take the keyboard are passed over. The order wraps round at both ends.
class EditorFocusOrder : public juce::ComponentTraverser
{
public:
    using Provider = std::function<std::vector<juce::Component*>()>;

    // root is the editor: a control counts as shown when it and its parents up to root are visible.
    EditorFocusOrder (juce::Component& root, Provider order);

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    // The controls that Tab reaches now, in order.
    std::vector<juce::Component*> reachable() const;

private:
    juce::Component* step (juce::Component* current, int direction);

    juce::Component& root;
    Provider order;
};
