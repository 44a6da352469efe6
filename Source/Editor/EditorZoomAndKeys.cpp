// The editor's zoom, its right-click menu, its keyboard shortcuts and its Tab order.

#include "Editor/KestrovaAudioProcessorEditor.h"

#include "Editor/EditorFocusOrder.h"
#include "Editor/EditorZoom.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int headerBandHeight = 76;
} // namespace

void KestrovaAudioProcessorEditor::setUpZoom()
{
    // Where the host allows it, the window can be resized: with the corner or by the host, always
    // keeping the design's proportions and between the 75 % and 200 % sizes.
    setResizable (true, true);
    const auto smallest = EditorZoom::windowBoundsFor (EditorZoom::minimum);
    const auto largest = EditorZoom::windowBoundsFor (EditorZoom::maximum);
    setResizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (static_cast<double> (EditorZoom::designWidth) / EditorZoom::designHeight);

    setZoom (zoomPreference.load());
    savedZoom = zoom; // what was read is not written back, even where the window rounded it
}

void KestrovaAudioProcessorEditor::setZoom (float newZoom)
{
    const auto bounds = EditorZoom::windowBoundsFor (newZoom);
    setSize (bounds.getWidth(), bounds.getHeight());
}

void KestrovaAudioProcessorEditor::saveZoomIfChanged()
{
    // A drag of the resize corner changes the zoom many times a second; the preference is written
    // at most once per refresh tick, and when the window closes.
    if (zoom != savedZoom)
    {
        zoomPreference.save (zoom);
        savedZoom = zoom;
    }
}

juce::PopupMenu KestrovaAudioProcessorEditor::createContextMenu()
{
    juce::PopupMenu zoomMenu;
    const juce::Component::SafePointer<KestrovaAudioProcessorEditor> safeThis (this);
    for (const auto step : EditorZoom::steps)
        zoomMenu.addItem (EditorZoom::stepName (step), true, EditorZoom::isStep (zoom, step),
                          [safeThis, step]
                          {
                              if (safeThis != nullptr)
                                  safeThis->setZoom (step);
                          });

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSubMenu ("Zoom", zoomMenu);
    addMidiMapItems (menu);
    return menu;
}

void KestrovaAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        createContextMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

void KestrovaAudioProcessorEditor::setUpKeyboard()
{
    using juce::KeyPress;
    shortcuts.add (EditorShortcuts::commandWith ({ '=', '+', KeyPress::numberPadAdd }),
                   [this] { setZoom (EditorZoom::stepIn (zoom)); });
    shortcuts.add (EditorShortcuts::commandWith ({ '-', KeyPress::numberPadSubtract }),
                   [this] { setZoom (EditorZoom::stepOut (zoom)); });
    shortcuts.add (EditorShortcuts::commandWith ({ '0', KeyPress::numberPad0 }), [this] { setZoom (1.0f); });

    // A click on the background gives the editor the keyboard, so its shortcuts work before any
    // control was focused.
    setWantsKeyboardFocus (true);

    for (auto& knob : knobs)
        controlKeys.attachTo (knob->slider);
    controlKeys.attachTo (divisionKnob->getSlider());
    for (auto& toggle : toggles)
        controlKeys.attachTo (toggle->button);
    for (auto* sectionSwitch : { &toneSwitch, &characterSwitch, &reverbSwitch })
        controlKeys.attachTo (*sectionSwitch);
    controlKeys.attachTo (tapEditor.getSyncLockButton());

    // THROW takes Space itself (held, not toggled), so it gets none of the switches' keys.
    throwButton->setWantsKeyboardFocus (true);
    throwButton->setMouseClickGrabsKeyboardFocus (false);
}

bool KestrovaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape stops MIDI learn; while nothing waits it stays the host's.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) && context.midiLearn.getLearningParameter().isNotEmpty())
    {
        context.midiLearn.cancelLearning();
        return true;
    }
    return shortcuts.handle (key);
}

std::vector<juce::Component*> KestrovaAudioProcessorEditor::getFocusOrder()
{
    std::vector<juce::Component*> order;

    // The header, left to right, whatever buttons it holds; a group of buttons (undo/redo, A/B)
    // counts button by button.
    std::vector<std::pair<int, juce::Component*>> header;
    for (auto* child : designSurface.getChildren())
    {
        if (child->getY() >= headerBandHeight)
            continue;
        if (child->getWantsKeyboardFocus())
            header.emplace_back (child->getX(), child);
        else
            for (auto* part : child->getChildren())
                if (part->getWantsKeyboardFocus())
                    header.emplace_back (child->getX() + part->getX(), part);
    }
    std::stable_sort (header.begin(), header.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : header)
        order.push_back (entry.second);

    // The panels left to right; in each its switch, then its controls column by column, as they
    // stack.
    for (int section = 0; section < static_cast<int> (sections.size()); ++section)
    {
        if (auto* sectionSwitch = sections[(size_t)section].sectionSwitch)
            order.push_back (sectionSwitch);
        for (const auto& entry : layoutEntries)
            if (entry.section == section)
                order.push_back (entry.kind == ControlKind::divisionKnob ? &divisionKnob->getSlider()
                                                                         : controlOf (entry));
    }

    order.push_back (&tapEditor.getSyncLockButton());
    order.push_back (&tapEditor);
    return order;
}

std::unique_ptr<juce::ComponentTraverser> KestrovaAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<EditorFocusOrder> (*this, [this] { return getFocusOrder(); });
}
