#pragma once

#include "Controls/ContextClickable.h"
#include "Controls/ControlKeys.h"
#include "Controls/FilterTypeSelector.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/LegendKnob.h"
#include "Controls/TapTimelineEditor.h"
#include "Controls/ThrowButton.h"
#include "Editor/CompareButtons.h"
#include "Editor/EditRecorder.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorControls.h"
#include "Editor/EditorShortcuts.h"
#include "Editor/FocusRing.h"
#include "Editor/HeaderHistoryButtons.h"
#include "Editor/LearnOutline.h"
#include "Editor/UpdateChecker.h"
#include "Editor/ZoomPreference.h"
#include "Presets/PresetBarState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The plug-in window, designed at 1084 x 744: a header with the logo, the version and update links and
// the preset bar (preset list, previous/next arrows, Save); five section panels (DELAY, TONE,
// CHARACTER, REVERB, OUTPUT) holding a control for every parameter; and the multi-tap timeline.
//
// Every control edits its parameter through a parameter attachment. The editor listens to nothing:
// a 180 ms timer brings the window in line with changes made elsewhere (automation, presets, a
// restored host state): the Save button, the preset list, the taps, the fading of bypassed sections
// and the reverb engine's controls.
//
// Zoom (75 % to 200 %): every part of the window lives on a design surface that is always laid out
// at 1084 x 744 and drawn scaled as a whole, so the window's size is the design size times the
// zoom. The editor's own transform stays the host's (its content scale), so the two multiply.
// The zoom is chosen in the right-click menu, with Ctrl+"=" / Ctrl+"-" / Ctrl+"0", or with the
// resize corner, and remembered as a user preference (ZoomPreference).
//
// Keyboard: Tab and Shift+Tab visit every control panel by panel (EditorFocusOrder); the focused
// one is ringed (FocusRing); knobs and switches take their keys from ControlKeys; the editor's
// own shortcuts are one table (EditorShortcuts).
//
// MIDI learn: every control of a parameter has a right-click menu (createControlMenu) to learn a
// controller or a note for it, show its binding and forget it; the control waiting for MIDI is
// outlined (LearnOutline) until the binding arrives. The outline follows the instance's MidiLearn,
// which says when anything changed.
class KestrovaAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer, private juce::ChangeListener
{
public:
    // The window of processor, working on context. Reads and writes templates in the user's preset
    // folder and asks the maker's version endpoint.
    KestrovaAudioProcessorEditor (juce::AudioProcessor& processor, const EditorContext& context);

    // The same window with its templates in userPresetFolder and its update check asking
    // versionEndpoint (tests use a temporary folder and a server of their own).
    KestrovaAudioProcessorEditor (juce::AudioProcessor& processor, const EditorContext& context,
                                  const juce::File& userPresetFolder, const juce::URL& versionEndpoint);

    // The same, keeping the zoom preference in zoomSettingsFile (by default the settings file
    // beside the user preset folder).
    KestrovaAudioProcessorEditor (juce::AudioProcessor& processor, const EditorContext& context,
                                  const juce::File& userPresetFolder, const juce::URL& versionEndpoint,
                                  const juce::File& zoomSettingsFile);

    ~KestrovaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Zoom: sets the window to the design size times zoom (limited to 75 %..200 %); the current
    // zoom follows the window's size, whoever changed it.
    void setZoom (float zoom);
    float getZoom() const noexcept { return zoom; }

    // The right-click menu of the background and the header: a "Zoom" submenu with every step, then
    // "Forget All MIDI" and "Remember MIDI Map as Default".
    juce::PopupMenu createContextMenu();

    // The right-click menu of the control of parameterID: "MIDI Learn" (ticked while it waits;
    // choosing it again stops waiting) and, once bound, the binding's text as a title, "Forget MIDI"
    // and, for a switch played by a note, "Momentary" and "Toggle". Tests run its items' actions as
    // a click on them would.
    juce::PopupMenu createControlMenu (const juce::String& parameterID);

    // The control that edits parameterID and offers its MIDI menu (for a choice knob, its dial), or
    // nullptr.
    juce::Component* findLearnableControl (const juce::String& parameterID) const;

    // Every control in Tab order, including those Tab passes over right now (hidden or disabled).
    std::vector<juce::Component*> getFocusOrder();

    // Preset bar: fills the list ("Factory" items 1..65, then "User" items from 66) and selects the
    // current preset without loading it; loads the next (+1) or previous (-1) preset in list order,
    // wrapping round; opens the "Save Template" dialog.
    void refreshPresetCombo();
    void stepPreset (int delta);
    void showSaveDialog();

    // Enables and fades the controls of bypassed sections, and DELAY TIME while sync is on.
    void updateSectionEnablement();
    void setSectionEnabled (int sectionIndex, bool on);

    // Places the five panels in area and stacks each panel's controls in its columns.
    void layoutSections (juce::Rectangle<int> area);

    // An invisible zone that gives a painted title its tooltip.
    struct TitleTooltip : public juce::Component, public juce::SettableTooltipClient
    {
        TitleTooltip() = default;
        ~TitleTooltip() override = default;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleTooltip)
    };

    // Read access for tests and tools; only the editor itself changes these.
    PresetBarState& getPresetBarState() noexcept { return presetBarState; }
    juce::ComboBox& getPresetCombo() noexcept { return presetCombo; }
    juce::ShapeButton& getPrevPresetButton() noexcept { return prevPresetButton; }
    juce::ShapeButton& getNextPresetButton() noexcept { return nextPresetButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::HyperlinkButton& getVersionLink() noexcept { return versionLink; }
    juce::HyperlinkButton& getUpdateLink() noexcept { return updateLink; }
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }
    juce::Rectangle<int> getLogoBounds() const noexcept { return logoBounds; }
    const juce::Image& getLogo() const noexcept { return logo; }
    const std::vector<SectionInfo>& getSections() const noexcept { return sections; }
    const std::vector<LayoutEntry>& getLayoutEntries() const noexcept { return layoutEntries; }
    TitleTooltip& getSectionTitleTip (int sectionIndex) { return sectionTitleTips[(size_t)sectionIndex]; }
    TitleTooltip& getMultiTapTitleTip() noexcept { return multiTapTitleTip; }
    int getDividerY() const noexcept { return dividerY; }
    KnobControl* findKnob (const juce::String& parameterID) const;
    ComboControl* findCombo (const juce::String& parameterID) const;
    ToggleControl* findToggle (const juce::String& parameterID) const;
    LegendKnob& getDivisionKnob() noexcept { return *divisionKnob; }
    juce::Label& getDivisionLabel() noexcept { return divisionLabel; }
    FilterTypeSelector& getFilterSelector() noexcept { return *filterSelector; }
    juce::Label& getFilterLabel() noexcept { return filterLabel; }
    juce::Label& getNoKeyNote() noexcept { return noKeyNote; }
    TapTimelineEditor& getTapEditor() noexcept { return tapEditor; }
    juce::AlertWindow* getSaveDialog() const noexcept { return saveDialog.get(); }
    HeaderHistoryButtons& getHistoryButtons() noexcept { return historyButtons; }
    CompareButtons& getCompareButtons() noexcept { return compareButtons; }
    juce::Component& getDesignSurface() noexcept { return designSurface; }
    FocusRing& getFocusRing() noexcept { return focusRing; }
    LearnOutline& getLearnOutline() noexcept { return learnOutline; }
    ContextClickable<ThrowButton>& getThrowButton() noexcept { return *throwButton; }
    const ZoomPreference& getZoomPreference() const noexcept { return zoomPreference; }

    // Width of a switch with this text: the switch, its gap and the text, at most maxWidth.
    int toggleWidthFor (const juce::String& text, int maxWidth) const;

private:
    // Every part of the window is a child of the design surface, which the zoom scales as a whole:
    // within the editor, adding a child adds it there.
    void addAndMakeVisible (juce::Component& child) { designSurface.addAndMakeVisible (child); }
    void addChildComponent (juce::Component& child) { designSurface.addChildComponent (child); }

    void setUpZoom();
    void setUpKeyboard();
    void setUpMidiLearn();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showControlMenu (const juce::String& parameterID);
    void showRememberFailedNotice();
    void addMidiMapItems (juce::PopupMenu& menu);
    void saveZoomIfChanged();

    void buildHeader();
    void buildSections();
    void buildControls();
    void buildHistoryAndCompare();

    // Places the A/B buttons and then the undo/redo arrows from the right end of the header row,
    // with their gaps, and takes that room from it.
    void layOutHistoryAndCompare (juce::Rectangle<int>& row, int rowH);

    // Brings the window in line at once after undo, redo or an A/B switch replaced the settings.
    void showReplacedSettings();

    KnobControl* addKnob (const juce::String& parameterID, const juce::String& caption, int section,
                          const juce::String& tooltip, int column);
    ComboControl* addCombo (const juce::String& parameterID, const juce::String& caption, int section,
                            const juce::String& tooltip, int column);
    ToggleControl* addToggle (const juce::String& parameterID, const juce::String& caption, int section,
                              const juce::String& tooltip, int column);
    void addThrowButton (int section, const juce::String& tooltip, int column);
    void setUpCaption (juce::Label& caption, const juce::String& text);
    // Shows "no key" under KEY while the ducker listens to a key the host does not feed.
    void updateNoKeyNote();

    juce::Component* controlOf (const LayoutEntry& entry);
    juce::Component* captionOf (const LayoutEntry& entry);
    void placeEntry (const LayoutEntry& entry, juce::Rectangle<int> column, int& cursorY);

    // The completion of a dialog held in saveDialog: saves on result 1 with a usable name, then
    // closes the dialog. A completion whose dialog has since been replaced or deleted does nothing.
    void saveDialogClosed (int result, juce::Component* dialog);
    void showSaveFailedNotice (const juce::String& presetName);
    void openDialog (std::unique_ptr<juce::AlertWindow> dialog);

    const EditorContext context;
    PresetBarState presetBarState;
    EditRecorder editRecorder{ processor, context.editHistory };
    KestrovaLookAndFeel lookAndFeel;
    juce::Component designSurface;
    ZoomPreference zoomPreference;
    float zoom = 1.0f;
    float savedZoom = 1.0f;
    EditorShortcuts shortcuts;
    ControlKeys controlKeys;
    // Tips are drawn inside the window, on the design surface (so they zoom with it), not in a
    // desktop window of their own: on X11 without a compositor, a closing tip window left its
    // picture over the editor.
    juce::TooltipWindow tooltipWindow{ &designSurface };

    juce::Image logo;
    juce::Rectangle<int> logoBounds;

    juce::ComboBox presetCombo;
    juce::ShapeButton prevPresetButton;
    juce::ShapeButton nextPresetButton;
    juce::TextButton saveButton{ "Save", {} };
    juce::HyperlinkButton versionLink;
    UpdateChecker updateChecker;
    juce::HyperlinkButton updateLink;
    HeaderHistoryButtons historyButtons{ context.editHistory };
    CompareButtons compareButtons{ context.compareSlots, context.editHistory };

    ContextClickable<juce::ToggleButton> toneSwitch, characterSwitch, reverbSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toneSwitchAttachment,
        characterSwitchAttachment, reverbSwitchAttachment;

    juce::ToggleButton* reverbModeToggle = nullptr;
    bool lastReverbMode = false;

    std::vector<std::unique_ptr<KnobControl>> knobs;
    std::vector<std::unique_ptr<ComboControl>> combos;
    std::vector<std::unique_ptr<ToggleControl>> toggles;

    ToggleControl* syncToggle = nullptr;
    KnobControl* delayTimeKnob = nullptr;
    ToggleControl* keyToggle = nullptr;
    juce::Label noKeyNote;

    std::unique_ptr<LegendKnob> divisionKnob;
    juce::Label divisionLabel;
    std::unique_ptr<ContextClickable<FilterTypeSelector>> filterSelector;
    std::unique_ptr<ContextClickable<ThrowButton>> throwButton;
    juce::Label filterLabel;

    int dividerY = 0;
    std::vector<SectionInfo> sections;
    std::vector<LayoutEntry> layoutEntries;

    std::array<TitleTooltip, 5> sectionTitleTips;
    TitleTooltip multiTapTitleTip;

    TapTimelineEditor tapEditor;

    std::unique_ptr<juce::AlertWindow> saveDialog;

    FocusRing focusRing{ designSurface };
    LearnOutline learnOutline{ designSurface };
    // Every control with a MIDI menu, by parameter ID.
    std::vector<std::pair<juce::String, juce::Component*>> learnableControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaAudioProcessorEditor)
};
