// The tap timeline's keyboard: selecting a tap with Tab, moving it with the arrows, removing it.

#include "Controls/TapTimelineEditor.h"

#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"

#include <cmath>

namespace
{
constexpr float selectionDiameter = 32.0f;
constexpr float selectionThickness = 2.0f;
} // namespace

void TapTimelineEditor::focusGained (FocusChangeType)
{
    // Arriving backwards (Shift+Tab) starts at the last tap, forwards at the first.
    selectedTap = -1;
    selectNeighbourTap (juce::ModifierKeys::currentModifiers.isShiftDown() ? -1 : 1);
    repaint();
}

void TapTimelineEditor::focusLost (FocusChangeType)
{
    selectedTap = -1;
    repaint();
}

bool TapTimelineEditor::selectNeighbourTap (int direction)
{
    for (int i = selectedTap + direction; i >= 0 && i < numTaps; i += direction)
        if (tapViews[static_cast<size_t> (i)].enabled)
        {
            selectedTap = i;
            repaint();
            return true;
        }
    if (selectedTap < 0 && direction < 0)
    {
        // From no selection backwards: the last enabled tap.
        for (int i = numTaps - 1; i >= 0; --i)
            if (tapViews[static_cast<size_t> (i)].enabled)
            {
                selectedTap = i;
                repaint();
                return true;
            }
    }
    return false;
}

bool TapTimelineEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys that a focused child (the SYNC LOCK switch) did not use pass through here too; they are
    // not the timeline's.
    const auto mods = key.getModifiers();
    if (!hasKeyboardFocus (false) || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey)
        return selectNeighbourTap (mods.isShiftDown() ? -1 : 1); // past the last tap, Tab moves on

    // A tap that a preset or the host switched off since it was selected is no longer edited.
    if (selectedTap < 0 || !tapViews[static_cast<size_t> (selectedTap)].enabled)
        return false;

    const bool coarse = mods.isShiftDown();
    const float timeStep = coarse ? keyTimeCoarseStepMs : keyTimeStepMs;
    const float levelStep = coarse ? keyLevelCoarseStep : keyLevelStep;

    if (code == juce::KeyPress::leftKey)
        moveSelectedTap (-timeStep, 0.0f);
    else if (code == juce::KeyPress::rightKey)
        moveSelectedTap (timeStep, 0.0f);
    else if (code == juce::KeyPress::upKey)
        moveSelectedTap (0.0f, levelStep);
    else if (code == juce::KeyPress::downKey)
        moveSelectedTap (0.0f, -levelStep);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        removeSelectedTap();
    else
        return false;
    return true;
}

void TapTimelineEditor::moveSelectedTap (float timeDeltaMs, float levelDelta)
{
    auto view = tapViews[static_cast<size_t> (selectedTap)];
    if (timeDeltaMs != 0.0f)
    {
        // With SYNC LOCK a step is at least one grid step, or snapping would pull the tap back.
        const auto* syncLock = settings.parameters.getRawParameterValue (ParamIDs::multiTapSync);
        const bool locked = syncLock != nullptr && syncLock->load() > 0.5f;
        const float grid = juce::jmax (1.0f, meters.currentDelayMs.load());
        const float step = locked ? juce::jmax (std::abs (timeDeltaMs), grid) : std::abs (timeDeltaMs);
        const float moved = view.timeMs + (timeDeltaMs < 0.0f ? -step : step);
        view.timeMs = snapTime (juce::jlimit (0.0f, TapTimelineGeometry::maxTimeMs, moved));
    }
    view.level = juce::jlimit (0.0f, 1.0f, view.level + levelDelta);
    storeTap (selectedTap, view);
    repaint();
}

void TapTimelineEditor::removeSelectedTap()
{
    auto view = tapViews[static_cast<size_t> (selectedTap)];
    view.enabled = false;
    storeTap (selectedTap, view);

    // The selection moves on to the next tap, or back to the previous one after the last.
    if (!selectNeighbourTap (1) && !selectNeighbourTap (-1))
        selectedTap = -1;
    repaint();
}

void TapTimelineEditor::paintSelection (juce::Graphics& g, const TapTimelineGeometry& geometry) const
{
    if (selectedTap < 0 || !hasKeyboardFocus (false))
        return;
    const auto& view = tapViews[static_cast<size_t> (selectedTap)];
    if (!view.enabled)
        return;

    const float x = geometry.xForTime (view.timeMs);
    const float y = geometry.yForLevel (view.level);
    const float half = selectionDiameter / 2.0f;
    g.setColour (Palette::accent);
    g.drawEllipse (x - half, y - half, selectionDiameter, selectionDiameter, selectionThickness);
}
