/*
 * Keeps pairs of a matcher and an action and tries them in the order they were added, so an
 * earlier entry wins when two accept the same key.
 */
#include "Editor/EditorShortcuts.h"

void EditorShortcuts::add (Matcher matches, std::function<void()> action)
{
    entries.push_back ({ std::move (matches), std::move (action) });
}

bool EditorShortcuts::handle (const juce::KeyPress& key) const
{
    for (const auto& entry : entries)
        if (entry.matches (key))
        {
            entry.action();
            return true;
        }
    return false;
}

EditorShortcuts::Matcher EditorShortcuts::commandWith (std::initializer_list<int> keyCodes, Shift shift)
{
    std::vector<int> codes (keyCodes);
    return [codes, shift] (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        if (!mods.isCommandDown() || mods.isAltDown())
            return false;
        // Held and notHeld demand an exact Shift state; ignored skips the test.
        if (shift != Shift::ignored && mods.isShiftDown() != (shift == Shift::held))
            return false;
        for (const auto code : codes)
            if (key.getKeyCode() == code)
                return true;
        return false;
    };
}
