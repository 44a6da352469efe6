#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The editor's own keyboard shortcuts, all in one table: a key that no control used reaches the
// editor, which offers it here. Each entry says which key presses it takes and what they do.
class EditorShortcuts
{
public:
    using Matcher = std::function<bool (const juce::KeyPress&)>;

    void add (Matcher matches, std::function<void()> action);

    // Runs the first matching entry; false when no entry takes the key (it then goes on to the
    // host).
    bool handle (const juce::KeyPress& key) const;

    // Whether Shift matters to a shortcut.
    enum class Shift
    {
        ignored,
        held,
        notHeld
    };

    // Ctrl (Cmd on a Mac) with one of the given key codes; Alt must not be held. Shift is ignored
    // unless asked for, so the key that carries "+" over "=" works with or without it.
    static Matcher commandWith (std::initializer_list<int> keyCodes, Shift shift = Shift::ignored);

private:
    struct Entry
    {
        Matcher matches;
        std::function<void()> action;
    };
    std::vector<Entry> entries;
};
