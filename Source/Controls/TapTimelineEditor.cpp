/*
 * Turns mouse input on a time and level plot into writes to the tap set, and animates that plot
 * from the published meters. Painting, hit tests and animation all work on tapViews, a local copy
 * that refreshFromProcessor fills from the tap set and storeTap updates just before it writes a
 * change back. Mouse edits run between beginEdit and endEdit, and mouseUp closes the edit that a
 * press on a marker left open. Geometry is computed from the current size at each use, so clicks
 * and drawing agree. Timer ticks advance the playhead and the flashes and repaint only when
 * something changed.
 */
#include "Controls/TapTimelineEditor.h"

#include "Controls/FontHelper.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"
#include "Controls/TapTimelineIcons.h"
#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"

#include <cmath>

namespace
{
constexpr int timerIntervalMs = 33;
constexpr double maxTimerStepMs = 100.0;
constexpr double minPlayheadPeriodMs = 20.0;
constexpr float audibleWetLevel = 0.003f;
constexpr float meterRiseThreshold = 0.05f;
// The repaint test in advanceAnimation and the drawing in paintTaps share this limit. With two
// different limits a halo could stay on screen after its meter had fallen.
constexpr float haloThreshold = 0.002f;
constexpr float flashLengthMs = 180.0f;

constexpr float markerDiameter = 22.0f;
// Wider than the drawn radius of 11 px, so a press just beside a marker still grabs it.
constexpr float markerHitRadius = 18.0f;
constexpr float removeOffset = 14.0f;
constexpr float removeHitRadius = 10.0f;
constexpr float removeDiameter = 9.0f;

const char* const editorTooltip =
    "Drag to set time/level. Shift+drag to set pan. Click empty space to add a tap. Click the little x to remove "
    "one, the trash icon to clear them all, or the dice icon to roll a random pattern.";
const char* const syncLockTooltip = "Sync Lock: snap new/dragged taps to the note-division grid. Independent of the "
                                    "main DELAY section's Sync.";

// One generator per thread, randomly seeded on first use and kept for later rolls.
juce::Random& diceGenerator()
{
    thread_local juce::Random random;
    return random;
}

juce::Typeface::Ptr regularOf (const KestrovaLookAndFeel* look)
{
    // The look may be null; the null typeface is then handed on to makeFont.
    return look != nullptr ? look->regularTypeface : nullptr;
}

juce::Typeface::Ptr semiBoldOf (const KestrovaLookAndFeel* look)
{
    return look != nullptr ? look->semiBoldTypeface : nullptr;
}

float distance (juce::Point<float> a, float x, float y)
{
    return a.getDistanceFrom ({ x, y });
}

// Presents the timeline as a group and reads the tooltip at each request, so a tooltip set later
// also becomes the help text.
class TimelineAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit TimelineAccessibilityHandler (TapTimelineEditor& e) :
        AccessibilityHandler (e, juce::AccessibilityRole::group), editor (e)
    {
    }

    juce::String getHelp() const override { return editor.getTooltip(); }

private:
    TapTimelineEditor& editor;
};
} // namespace

// The settings are copied, but the meters are kept by reference, so the PublishedMeters object
// must outlive this component.
TapTimelineEditor::TapTimelineEditor (const LiveSettings& s, const PublishedMeters& m) : settings (s), meters (m)
{
    // A phase of 1 means the flash is over. Left at the zero of the member initialiser, all taps
    // would start with a flash.
    flashPhase.fill (1.0f);
    previousMeters.fill (0.0f);

    setTooltip (editorTooltip);
    setTitle ("Multi-tap timeline");
    setWantsKeyboardFocus (true);
    // Clicks leave the keyboard focus where it is; the timeline gets it through Tab.
    setMouseClickGrabsKeyboardFocus (false);
    refreshFromProcessor();

    syncLockButton.getProperties().set ("compact", true);
    syncLockButton.setTitle ("Sync Lock");
    addAndMakeVisible (syncLockButton);
    syncLockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        settings.parameters, ParamIDs::multiTapSync, syncLockButton);
    syncLockButton.setTooltip (syncLockTooltip);

    // Must be set before the timer starts, or the first step would be measured from 0 instead of
    // from now.
    lastTimerMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (timerIntervalMs);
}

TapTimelineEditor::~TapTimelineEditor()
{
    stopTimer();
    // Closes an edit still open from an unfinished drag, so that each onEditBegin gets its
    // onEditEnd. The callback can therefore run during destruction, and whatever it uses must
    // still be alive.
    endEdit();
    syncLockAttachment.reset();
}

void TapTimelineEditor::refreshFromProcessor()
{
    using TapValueIds::Field;
    bool changed = false;
    for (int i = 0; i < numTaps; ++i)
    {
        // The dragged tap keeps the view's values. With no drag, dragIndex is -1 and matches no
        // tap.
        if (i == dragIndex)
            continue;
        TapView view;
        // Tap ids count from 1 while the arrays count from 0, so index 0 reads tap 1. The switch
        // is stored as a number, with anything above 0.5 meaning on.
        view.enabled = settings.taps.getTapValue (TapValueIds::make (i + 1, Field::enabled)) > 0.5f;
        view.timeMs = settings.taps.getTapValue (TapValueIds::make (i + 1, Field::timeMs));
        view.level = settings.taps.getTapValue (TapValueIds::make (i + 1, Field::level));
        view.pan = settings.taps.getTapValue (TapValueIds::make (i + 1, Field::pan));
        auto& current = tapViews[static_cast<size_t> (i)];
        if (view != current)
        {
            current = view;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

void TapTimelineEditor::writeTap (int index, bool enabled, float timeMs, float level, float pan)
{
    using TapValueIds::Field;
    const int tapNumber = index + 1;
    storeTapValue (TapValueIds::make (tapNumber, Field::enabled), enabled ? 1.0f : 0.0f);
    storeTapValue (TapValueIds::make (tapNumber, Field::timeMs), timeMs);
    storeTapValue (TapValueIds::make (tapNumber, Field::level), level);
    storeTapValue (TapValueIds::make (tapNumber, Field::pan), pan);
}

void TapTimelineEditor::storeTapValue (const juce::String& id, float value)
{
    settings.taps.setTapValue (id, value);
}

void TapTimelineEditor::beginEdit()
{
    // A second begin within an open edit is ignored. The flag is set before the callback runs, so
    // a callback that leads back here does not report the edit twice.
    if (editOpen)
        return;
    editOpen = true;
    if (onEditBegin != nullptr)
        onEditBegin();
}

void TapTimelineEditor::endEdit()
{
    // Makes the call harmless when no edit is open, as in the mouseUp after a click on a remove
    // button, whose edit has already ended.
    if (!editOpen)
        return;
    editOpen = false;
    if (onEditEnd != nullptr)
        onEditEnd();
}

void TapTimelineEditor::storeTap (int index, const TapView& view)
{
    tapViews[static_cast<size_t> (index)] = view;
    writeTap (index, view.enabled, view.timeMs, view.level, view.pan);
}

// Rounds to the grid, then limits the result, because rounding up can leave the timeline. With a
// 400 ms delay, 700 ms gives 1.75, so 2 steps and 800 ms; 1500 ms gives 3.75, so 4 steps and 1600
// ms, cut back to 1500. With the lock off nothing is limited, so callers pass times already in
// range.
float TapTimelineEditor::snapTime (float timeMs) const
{
    const auto* syncLock = settings.parameters.getRawParameterValue (ParamIDs::multiTapSync);
    if (syncLock == nullptr || syncLock->load() <= 0.5f)
        return timeMs;

    // Written with the 1 ms floor first so an unset (NaN) delay time also falls back to it.
    const float grid = juce::jmax (1.0f, meters.currentDelayMs.load());
    const float snapped = std::round (timeMs / grid) * grid; // half away from zero
    return juce::jlimit (0.0f, TapTimelineGeometry::maxTimeMs, snapped);
}

// Opens no edit and requests no repaint; mouseDown does both around it. The draws come in a fixed
// order (count, shuffle, then time, level and pan per enabled tap), so reordering them changes the
// pattern a given seed produces.
void TapTimelineEditor::rollRandomPattern (juce::Random& random)
{
    const int count = 1 + random.nextInt (numTaps);

    std::array<int, numTaps> order{};
    for (int i = 0; i < numTaps; ++i)
        order[static_cast<size_t> (i)] = i;
    // Fisher-Yates shuffle: each place from the last down swaps with a random place at or before
    // it. The first count entries of order then name the taps to enable, so low-numbered taps are
    // not favoured.
    for (int i = numTaps - 1; i >= 1; --i)
        std::swap (order[static_cast<size_t> (i)], order[static_cast<size_t> (random.nextInt (i + 1))]);

    for (int k = 0; k < numTaps; ++k)
    {
        TapView view; // disabled: 0 ms, level 0.5, centre
        if (k < count)
        {
            view.enabled = true;
            view.timeMs = snapTime (random.nextFloat() * TapTimelineGeometry::maxTimeMs);
            view.level = 0.15f + 0.75f * random.nextFloat();
            view.pan = 2.0f * random.nextFloat() - 1.0f;
        }
        storeTap (order[static_cast<size_t> (k)], view);
    }
}

bool TapTimelineEditor::anyTapEnabled() const
{
    for (const auto& view : tapViews)
        if (view.enabled)
            return true;
    return false;
}

void TapTimelineEditor::resized()
{
    syncLockButton.setBounds (getGeometry().syncLockBounds());
}

void TapTimelineEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto geometry = getGeometry();
    const auto p = event.position;

    if (geometry.isOnTrash (p))
    {
        beginEdit();
        for (int i = 0; i < numTaps; ++i)
        {
            // Only the switch is cleared. Time, level and pan stay in the tap set.
            auto view = tapViews[static_cast<size_t> (i)];
            view.enabled = false;
            storeTap (i, view);
        }
        endEdit();
        // Without a drag index, mouse movement before the release does nothing.
        dragIndex = -1;
        repaint();
        return;
    }

    if (geometry.isOnDice (p))
    {
        beginEdit();
        rollRandomPattern (diceGenerator());
        endEdit();
        dragIndex = -1;
        repaint();
        return;
    }

    // Remove buttons come before markers, so a click on one tap's x never grabs a neighbour.
    for (int i = 0; i < numTaps; ++i)
    {
        auto view = tapViews[static_cast<size_t> (i)];
        if (!view.enabled)
            continue;
        // The button's centre lies about 19.8 px from the marker's, so the two hit circles
        // overlap. A press 9 px right of and 9 px above the marker is 12.7 px from its centre but
        // 7.1 px from the button's, and removes the tap.
        const float x = geometry.xForTime (view.timeMs) + removeOffset;
        const float y = geometry.yForLevel (view.level) - removeOffset;
        if (distance (p, x, y) <= removeHitRadius)
        {
            view.enabled = false;
            beginEdit();
            storeTap (i, view);
            endEdit();
            repaint();
            return;
        }
    }

    for (int i = 0; i < numTaps; ++i)
    {
        const auto& view = tapViews[static_cast<size_t> (i)];
        if (view.enabled &&
            distance (p, geometry.xForTime (view.timeMs), geometry.yForLevel (view.level)) <= markerHitRadius)
        {
            // Among overlapping markers the lowest index wins. Shift is read only here, so
            // pressing or releasing it during the drag does not switch between pan and time/level.
            // The edit stays open until mouseUp.
            dragIndex = i;
            dragPan = event.mods.isShiftDown();
            beginEdit();
            return;
        }
    }

    if (!geometry.isInPlot (p))
        return;

    // Takes the first disabled tap; with all eight enabled the loop ends and the click changes
    // nothing.
    for (int i = 0; i < numTaps; ++i)
    {
        auto view = tapViews[static_cast<size_t> (i)];
        if (view.enabled)
            continue;
        // Pan is not set here, so the tap returns with the pan it had when it was disabled.
        view.enabled = true;
        view.timeMs = snapTime (
            juce::jlimit (0.0f, TapTimelineGeometry::maxTimeMs,
                          (p.x - TapTimelineGeometry::plotLeft) / geometry.plotWidth * TapTimelineGeometry::maxTimeMs));
        view.level = juce::jlimit (0.0f, 1.0f, (geometry.plotBottom - p.y) / geometry.plotHeight);
        beginEdit();
        storeTap (i, view);
        // The new tap is dragged at once, so adding and placing it in one press form a single
        // edit.
        dragIndex = i;
        dragPan = false;
        repaint();
        return;
    }
}

void TapTimelineEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto geometry = getGeometry();
    // Without a plot area there is no width or height to divide by below.
    if (dragIndex < 0 || !geometry.hasPlotArea())
        return;

    const auto p = event.position;
    const float u = (p.x - TapTimelineGeometry::plotLeft) / geometry.plotWidth;
    auto view = tapViews[static_cast<size_t> (dragIndex)];
    if (dragPan)
    {
        // The pointer's position across the plot sets the pan directly, whatever the tap's time: a
        // quarter of the way gives -0.5, the middle 0. Vertical movement is ignored.
        view.pan = juce::jlimit (-1.0f, 1.0f, 2.0f * u - 1.0f);
    }
    else
    {
        view.timeMs =
            snapTime (juce::jlimit (0.0f, TapTimelineGeometry::maxTimeMs, TapTimelineGeometry::maxTimeMs * u));
        view.level = juce::jlimit (0.0f, 1.0f, (geometry.plotBottom - p.y) / geometry.plotHeight);
    }
    view.enabled = true;
    // Writes all four values at each step, so a change made elsewhere to this tap during the drag
    // is overwritten.
    storeTap (dragIndex, view);
    repaint();
}

void TapTimelineEditor::mouseUp (const juce::MouseEvent&)
{
    dragIndex = -1;
    dragPan = false;
    endEdit();
}

void TapTimelineEditor::timerCallback()
{
    advanceAnimation (juce::Time::getMillisecondCounterHiRes());
}

void TapTimelineEditor::advanceAnimation (double nowMs)
{
    // A clock that runs backwards counts as no time. Time beyond the limit is dropped, not caught
    // up later, because lastTimerMs takes the full reading.
    const double dt = juce::jlimit (0.0, maxTimerStepMs, nowMs - lastTimerMs);
    lastTimerMs = nowMs;

    const double previous = playheadMs;
    // The floor also keeps the fmod divisor above zero when the delay time is 0.
    const double period = juce::jmax (minPlayheadPeriodMs, static_cast<double> (meters.currentDelayMs.load()));
    bool wrapped = false;
    // In silence the playhead stands still and can cross no tap, while running flashes still
    // finish.
    if (meters.wetMeter.load() > audibleWetLevel)
    {
        playheadMs = std::fmod (previous + dt, period);
        // With a 500 ms period, a step of 33 ms from 480 lands on 13. The smaller result reveals
        // the wrap, and taps from 480 up to 500 or from 0 up to 13 count as crossed.
        wrapped = previous > playheadMs;
    }

    bool changed = playheadMs != previous;
    for (size_t i = 0; i < static_cast<size_t> (numTaps); ++i)
    {
        const float meter = meters.tapMeters[i].load();
        const auto& view = tapViews[i];
        const auto t = static_cast<double> (view.timeMs);
        // On a wrapping step the playhead ran from previous to the end of the period and on from 0;
        // a tap beyond the period lies on neither stretch.
        const bool crossed = view.enabled && (wrapped ? ((previous <= t && t < period) || t < playheadMs)
                                                      : (previous <= t && t < playheadMs));
        // Only the climb through the threshold counts, so a steadily loud tap does not restart its
        // flash at each tick.
        const bool rising = meter > meterRiseThreshold && previousMeters[i] <= meterRiseThreshold;

        // A running flash, a new one, or a halo that grew, shrank or vanished needs a new picture.
        if (flashPhase[i] < 1.0f || crossed || rising)
            changed = true;
        if (meter != previousMeters[i] && (meter > haloThreshold || previousMeters[i] > haloThreshold))
            changed = true;

        // Runs after the repaint test, so the step that brings the phase to 1 still repaints and
        // erases the dot. At 33 ms per step the phase grows by about 0.18 and ends on the sixth
        // step.
        if (crossed || rising)
            flashPhase[i] = 0.0f;
        else if (flashPhase[i] < 1.0f)
            flashPhase[i] = juce::jmin (1.0f, flashPhase[i] + static_cast<float> (dt) / flashLengthMs);
        previousMeters[i] = meter;
    }

    if (changed)
        repaint();
}

void TapTimelineEditor::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();
    const auto* look = findKestrovaLookAndFeel (*this);

    // Later layers cover earlier ones, so the background comes first and the selection last.
    g.fillAll (Palette::panel);
    paintHeader (g, geometry, look);
    paintGrid (g, geometry, look);
    paintTaps (g, geometry);
    paintSelection (g, geometry);

    if (!anyTapEnabled())
    {
        g.setColour (Palette::muted.withAlpha (static_cast<juce::uint8> (217)));
        g.setFont (makeFont (regularOf (look), 24.0f));
        g.drawText ("Click to add a tap", geometry.plotArea(), juce::Justification::centred, false);
    }
}

void TapTimelineEditor::paintHeader (juce::Graphics& g, const TapTimelineGeometry& geometry,
                                     const KestrovaLookAndFeel* look) const
{
    const float w = geometry.width;

    g.setColour (Palette::accent);
    g.setFont (makeFont (semiBoldOf (look), 24.0f, 0.08f));
    g.drawText ("MULTI-TAP", juce::Rectangle<float> (0.0f, 4.0f, w, 24.0f), juce::Justification::centred, false);

    // Faded when there is nothing to clear; mouseDown does not depend on this.
    g.setColour (anyTapEnabled() ? Palette::muted : Palette::muted.withAlpha (0.3f));
    drawTrashIcon (g, geometry.trashBox().getX());
    g.setColour (Palette::muted);
    drawDiceIcon (g, geometry.diceBox().getX());

    const auto captionFont = makeFont (regularOf (look), 16.0f, 0.03f);
    const juce::String caption ("SYNC LOCK");
    const float captionWidth = captionFont.getStringWidthFloat (caption) + 4.0f;
    g.setColour (Palette::sky);
    g.setFont (captionFont);
    // The box grows leftwards with the measured text, so its right edge stays at w - 113: a
    // measured width of 80 gives a box from w - 197, 84 wide.
    g.drawText (caption, juce::Rectangle<float> (w - 105.0f - 8.0f - captionWidth, 5.0f, captionWidth, 22.0f),
                juce::Justification::centredRight, false);
}

void TapTimelineEditor::paintGrid (juce::Graphics& g, const TapTimelineGeometry& geometry,
                                   const KestrovaLookAndFeel* look) const
{
    g.setFont (makeFont (regularOf (look), 18.0f));
    // The end value repeats the timeline's 1500 ms span and must change along with it.
    for (int t = 0; t <= 1500; t += 250)
    {
        const float x = geometry.xForTime (static_cast<float> (t));
        g.setColour (Palette::track);
        g.drawLine (x, geometry.plotTop, x, geometry.plotBottom, 1.0f);
        g.setColour (Palette::muted);
        g.drawText (juce::String (t), juce::Rectangle<float> (x - 24.0f, geometry.plotBottom + 4.0f, 48.0f, 20.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (Palette::track);
    g.drawLine (TapTimelineGeometry::plotLeft, geometry.plotBottom, TapTimelineGeometry::plotLeft + geometry.plotWidth,
                geometry.plotBottom, 1.2f);

    // A main delay longer than the timeline carries the playhead past the right end, where it is
    // not drawn.
    if (playheadMs <= TapTimelineGeometry::maxTimeMs)
    {
        const float x = geometry.xForTime (static_cast<float> (playheadMs));
        g.setColour (Palette::sky.withAlpha (static_cast<juce::uint8> (41)));
        g.drawLine (x, geometry.plotTop, x, geometry.plotBottom, 1.0f);
    }
}

void TapTimelineEditor::paintTaps (juce::Graphics& g, const TapTimelineGeometry& geometry) const
{
    const float bottom = geometry.plotBottom;
    for (size_t i = 0; i < static_cast<size_t> (numTaps); ++i)
    {
        const auto& view = tapViews[i];
        if (!view.enabled)
            continue;

        const float x = geometry.xForTime (view.timeMs);
        const float y = geometry.yForLevel (view.level);
        // Maps pan from -1..1 to a blend of 0..1, so a centred tap gets an even mix of both
        // colours.
        const auto colour = Palette::accent.interpolatedWith (Palette::sky, (view.pan + 1.0f) / 2.0f);

        g.setColour (colour.withAlpha (static_cast<juce::uint8> (140)));
        g.drawLine (x, bottom, x, y, 2.5f);

        if (flashPhase[i] < 1.0f)
        {
            // The dot rises from the baseline to the marker, easing out, and fades.
            const float d = 1.0f - flashPhase[i];
            // Halfway through the flash d is 0.5, so the dot has covered three quarters of the way
            // at half its starting opacity.
            const float dotY = bottom + (y - bottom) * (1.0f - d * d);
            g.setColour (Palette::white.withAlpha (0.35f * d));
            g.fillEllipse (x - 2.0f, dotY - 2.0f, 4.0f, 4.0f);
        }

        const float meter = meters.tapMeters[i].load();
        if (meter > haloThreshold)
        {
            // Even a faint halo reaches 3 px beyond the 11 px marker drawn over it. A meter of 0.5
            // gives radius 21 and opacity 0.4; opacity stops growing at about 0.81.
            const float r = 14.0f + 14.0f * meter;
            g.setColour (colour.withAlpha (juce::jmin (0.8f * meter, 0.65f)));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }

        const float half = markerDiameter / 2.0f;
        g.setColour (colour);
        g.fillEllipse (x - half, y - half, markerDiameter, markerDiameter);
        g.setColour (Palette::ink);
        g.drawEllipse (x - half, y - half, markerDiameter, markerDiameter, 1.2f);

        const float bx = x + removeOffset;
        const float by = y - removeOffset;
        g.fillEllipse (bx - removeDiameter / 2.0f, by - removeDiameter / 2.0f, removeDiameter, removeDiameter);
        g.setColour (Palette::muted);
        g.drawLine (bx - 2.5f, by - 2.5f, bx + 2.5f, by + 2.5f, 1.2f);
        g.drawLine (bx - 2.5f, by + 2.5f, bx + 2.5f, by - 2.5f, 1.2f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> TapTimelineEditor::createAccessibilityHandler()
{
    return std::make_unique<TimelineAccessibilityHandler> (*this);
}
