#pragma once

#include "Controls/ContextClickable.h"
#include "Controls/TapTimelineGeometry.h"
#include "Core/LiveSettings.h"
#include "Core/PublishedMeters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class KestrovaLookAndFeel;

// The editor's own, non-atomic copy of one tap of the tap set.
struct TapView
{
    bool enabled = false;
    float timeMs = 0.0f; // 0..1500 in everything the editor writes
    float level = 0.5f;  // 0..1
    float pan = 0.0f;    // -1 left .. +1 right

    bool operator== (const TapView& other) const noexcept
    {
        return enabled == other.enabled && timeMs == other.timeMs && level == other.level && pan == other.pan;
    }
    bool operator!= (const TapView& other) const noexcept { return !(*this == other); }
};

// The visual editor of the eight echo taps: a timeline from 0 to 1500 ms across and level 0..1
// up, one round marker per enabled tap coloured by its pan (accent hard left, sky hard right).
//
// Mouse: click empty plot space to add a tap (the lowest-numbered disabled one), drag a marker
// to set time and level, Shift-drag to set pan, click a marker's little x to remove the tap, the
// trash icon to disable all taps, the dice icon to roll a random pattern. The SYNC LOCK switch
// (multiTapSync) snaps times to multiples of the main delay's current time.
//
// Keyboard, once Tab reaches the timeline: Tab and Shift+Tab select the enabled taps in turn
// (ringed in the accent colour) before moving on; Left / Right move the selected tap in time
// (10 ms, with Shift 100 ms, a grid step with SYNC LOCK), Up / Down change its level (0.02, with
// Shift 0.1), Delete or Backspace removes it.
//
// A 33 ms timer animates a playhead over one main-delay period while the echo is audible, flashes
// a tap when the playhead passes it or its output rises, and shows each tap's output as a halo.
// A tick where nothing visible changed (silent echo, no flash running, meters unchanged) skips
// the repaint, so an idle window costs next to nothing.
//
// The tap set is the truth: every edit updates the view and writes the tap at once
// (Enabled, TimeMs, Level, Pan, through setTapValue); the owner calls refreshFromProcessor when
// the tap set may have changed elsewhere (presets, host state).
//
// Fonts come from the component's current look and feel, which should be KestrovaLookAndFeel.
class TapTimelineEditor : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    // Edits the tap set and the multiTapSync parameter of settings; the meters drive the playhead,
    // the flashes and the halos.
    TapTimelineEditor (const LiveSettings& settings, const PublishedMeters& meters);
    ~TapTimelineEditor() override;

    // Called when a user edit of the taps begins and when it ends: around a click that adds,
    // removes, clears or rolls taps, and from the press on a marker (or the click that adds a tap)
    // to the release, so a whole drag is one edit. The owner records each as one undo step.
    std::function<void()> onEditBegin, onEditEnd;

    // Re-reads all taps from the tap set except the one being dragged (so a periodic refresh
    // does not fight the drag), and repaints if any of them changed.
    void refreshFromProcessor();

    // Writes one tap (index 0..7) to the tap set in the order Enabled, TimeMs, Level, Pan.
    // Does not touch the view.
    void writeTap (int index, bool enabled, float timeMs, float level, float pan);

    // With SYNC LOCK on, rounds t to the nearest multiple of the main delay time (at least 1 ms)
    // and limits it to 0..1500 ms; with it off, returns t unchanged.
    float snapTime (float timeMs) const;

    // Enables 1 to 8 random taps with random times (snapped), levels 0.15..0.9 and pans, and resets
    // the others to 0 ms, level 0.5, centre. The dice icon uses a per-thread generator; a seeded
    // generator gives a reproducible pattern.
    void rollRandomPattern (juce::Random& random);

    // One animation step at clock reading nowMs (milliseconds, the clock of
    // juce::Time::getMillisecondCounterHiRes); the timer calls it every 33 ms. Steps are limited
    // to 100 ms so a stalled message thread does not make the picture jump.
    void advanceAnimation (double nowMs);

    const TapView& getTapView (int index) const { return tapViews[static_cast<size_t> (index)]; }
    double getPlayheadMs() const noexcept { return playheadMs; }
    float getFlashPhase (int index) const { return flashPhase[static_cast<size_t> (index)]; }
    int getDragIndex() const noexcept { return dragIndex; }
    TapTimelineGeometry getGeometry() const { return TapTimelineGeometry::forSize (getWidth(), getHeight()); }
    ContextClickable<juce::ToggleButton>& getSyncLockButton() noexcept { return syncLockButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // The tap the keyboard edits (0..7), or -1 for none.
    int getSelectedTap() const noexcept { return selectedTap; }

    static constexpr float keyTimeStepMs = 10.0f;
    static constexpr float keyTimeCoarseStepMs = 100.0f;
    static constexpr float keyLevelStep = 0.02f;
    static constexpr float keyLevelCoarseStep = 0.1f;

protected:
    // Where writeTap sends each value; the tap set's setTapValue. Overridable so the order of the
    // writes can be observed.
    virtual void storeTapValue (const juce::String& id, float value);

private:
    void timerCallback() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void storeTap (int index, const TapView& view);
    void beginEdit();
    void endEdit();
    bool anyTapEnabled() const;
    void paintHeader (juce::Graphics&, const TapTimelineGeometry&, const KestrovaLookAndFeel*) const;
    void paintGrid (juce::Graphics&, const TapTimelineGeometry&, const KestrovaLookAndFeel*) const;
    void paintTaps (juce::Graphics&, const TapTimelineGeometry&) const;
    void paintSelection (juce::Graphics&, const TapTimelineGeometry&) const;
    bool selectNeighbourTap (int direction);
    void moveSelectedTap (float timeDeltaMs, float levelDelta);
    void removeSelectedTap();

    const LiveSettings settings;
    const PublishedMeters& meters;
    std::array<TapView, numTaps> tapViews{};
    double playheadMs = 0.0;
    double lastTimerMs = 0.0;
    std::array<float, numTaps> flashPhase{};
    std::array<float, numTaps> previousMeters{};
    int dragIndex = -1;
    bool dragPan = false;
    bool editOpen = false;
    int selectedTap = -1;
    ContextClickable<juce::ToggleButton> syncLockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncLockAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTimelineEditor)
};
