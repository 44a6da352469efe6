#include "Editor/KestrovaAudioProcessorEditor.h"

#include "Controls/FontHelper.h"
#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorFocusOrder.h"
#include "Editor/EditorTooltips.h"
#include "Editor/EditorZoom.h"
#include "Editor/ProductLinks.h"

#include <BinaryData.h>

namespace
{
constexpr int refreshIntervalMs = 180;
constexpr float fadedAlpha = 0.35f;

// The values are positions: they index sectionTitleTips and must match the order of the table in
// buildSections(). Layout entries store them as plain ints.
enum Section
{
    delaySection = 0,
    toneSection = 1,
    characterSection = 2,
    reverbSection = 3,
    outputSection = 4,
};

juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path path;
    path.addTriangle (x1, y1, x2, y2, x3, y3);
    return path;
}

// Accepts null because captionOf() returns null for toggles, which have no separate caption.
void setEnabledAndFaded (juce::Component* component, bool on)
{
    if (component == nullptr)
        return;
    component->setEnabled (on);
    component->setAlpha (on ? 1.0f : fadedAlpha);
}
} // namespace

// Fills in the user's own preset folder and the standard version endpoint, then passes on to the
// next constructor.
KestrovaAudioProcessorEditor::KestrovaAudioProcessorEditor (juce::AudioProcessor& p, const EditorContext& c) :
    KestrovaAudioProcessorEditor (p, c, PresetBarState::getDefaultUserPresetFolder(), ProductLinks::versionEndpoint())
{
}

// The zoom file is derived from the preset folder, so a caller that passes a temporary folder gets
// its zoom preference moved along with it.
KestrovaAudioProcessorEditor::KestrovaAudioProcessorEditor (juce::AudioProcessor& p, const EditorContext& c,
                                                            const juce::File& userPresetFolder,
                                                            const juce::URL& versionEndpoint) :
    KestrovaAudioProcessorEditor (p, c, userPresetFolder, versionEndpoint,
                                  ZoomPreference::fileBeside (userPresetFolder))
{
}

KestrovaAudioProcessorEditor::KestrovaAudioProcessorEditor (juce::AudioProcessor& p, const EditorContext& c,
                                                            const juce::File& userPresetFolder,
                                                            const juce::URL& versionEndpoint,
                                                            const juce::File& zoomSettingsFile) :
    juce::AudioProcessorEditor (p),
    context (c), presetBarState (c.settings, c.hostPrograms, userPresetFolder), zoomPreference (zoomSettingsFile),
    prevPresetButton ("PrevPreset", Palette::accent, Palette::accent.brighter (0.3f), Palette::accent),
    nextPresetButton ("NextPreset", Palette::accent, Palette::accent.brighter (0.3f), Palette::accent),
    updateChecker (versionEndpoint), tapEditor (c.settings, c.meters)
{
    presetBarState.refreshUserPresets();

    setLookAndFeel (&lookAndFeel);

    // Clicks on the surface's empty parts reach the editor (its background and header).
    designSurface.setInterceptsMouseClicks (false, true);
    designSurface.setBounds (0, 0, EditorZoom::designWidth, EditorZoom::designHeight);
    juce::Component::addAndMakeVisible (designSurface);

    logo = juce::ImageCache::getFromMemory (BinaryData::Logo_png, BinaryData::Logo_pngSize);
    presetBarState.matchCurrentState();

    buildHeader();
    buildSections();
    buildControls();
    buildHistoryAndCompare();

    addAndMakeVisible (tapEditor);
    multiTapTitleTip.setVisible (true);
    addChildComponent (multiTapTitleTip);

    refreshPresetCombo();
    updateSectionEnablement();

    addChildComponent (focusRing);
    addChildComponent (learnOutline);
    setUpKeyboard();
    setUpMidiLearn();
    setUpZoom();
    startTimer (refreshIntervalMs);
}

KestrovaAudioProcessorEditor::~KestrovaAudioProcessorEditor()
{
    // A control that keeps the keyboard while the window is taken apart would make the framework
    // look for its successor among controls already gone.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    stopTimer();
    saveZoomIfChanged();
    // Nothing would show what waits for MIDI once the window is gone, and a controller touched
    // later for something else would bind to it unseen.
    context.midiLearn.removeChangeListener (this);
    context.midiLearn.cancelLearning();
    // Children are told of the change while every member still exists.
    setLookAndFeel (nullptr);
    saveDialog.reset();
}

void KestrovaAudioProcessorEditor::buildHeader()
{
    addAndMakeVisible (saveButton);
    // Has to follow addAndMakeVisible(), which turns the button on regardless of the preset's
    // state.
    saveButton.setVisible (presetBarState.isModified());
    saveButton.onClick = [this] { showSaveDialog(); };
    saveButton.setTooltip (EditorTooltips::saveButton);

    presetCombo.setComponentID ("presetCombo");
    presetCombo.setTooltip (EditorTooltips::presetCombo);
    addAndMakeVisible (presetCombo);
    // Runs for any selection change that sends a notification, so code that only wants to display
    // a preset name must select it without one, or the preset is loaded over the current settings.
    // An empty text names no preset and is passed over. The load is handed to the edit history's
    // recordStep() instead of being called directly.
    presetCombo.onChange = [this]
    {
        const auto name = presetCombo.getText();
        if (name.isNotEmpty())
            context.editHistory.recordStep ([&] { presetBarState.loadPresetByName (name); });
    };

    // Both triangles fill the unit square and are scaled to the button. The first has its tip at
    // (0, 0.5) and points left, the second at (1, 0.5) and points right.
    prevPresetButton.setShape (triangle (1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f), false, true, false);
    nextPresetButton.setShape (triangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f), false, true, false);
    prevPresetButton.setTooltip (EditorTooltips::prevPresetButton);
    nextPresetButton.setTooltip (EditorTooltips::nextPresetButton);
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (+1); };
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    versionLink.setButtonText (juce::String ("v") + ProductLinks::displayedVersion);
    versionLink.setURL (ProductLinks::website());
    versionLink.setJustificationType (juce::Justification::centredLeft);
    versionLink.setColour (juce::HyperlinkButton::textColourId, Palette::muted);
    // The false keeps the font at 18 pixels; true would resize it to the height of the link.
    versionLink.setFont (makeFont (lookAndFeel.regularTypeface, 18.0f), false, juce::Justification::centredLeft);
    addAndMakeVisible (versionLink);

    updateLink.setButtonText ("Update Available");
    updateLink.setURL (ProductLinks::website());
    updateLink.setJustificationType (juce::Justification::centredLeft);
    updateLink.setColour (juce::HyperlinkButton::textColourId, Palette::accent);
    updateLink.setFont (makeFont (lookAndFeel.regularTypeface, 13.0f), false, juce::Justification::centredLeft);
    updateLink.setTooltip (EditorTooltips::updateLink);
    // Stays hidden until the update check's callback below shows it.
    addChildComponent (updateLink);

    // The check may answer after the window has closed; the SafePointer drops that answer.
    updateChecker.currentVersion = ProductLinks::displayedVersion;
    updateChecker.onUpdateAvailable =
        [safeThis = juce::Component::SafePointer<KestrovaAudioProcessorEditor> (this)] (const juce::String&)
    {
        if (safeThis != nullptr)
            safeThis->updateLink.setVisible (true);
    };
    // Started after currentVersion and the callback are set, since the thread may use them as soon
    // as it runs.
    updateChecker.startThread();
}

void KestrovaAudioProcessorEditor::buildSections()
{
    // The rows follow the Section values. DELAY and OUTPUT have no switch and are never bypassed.
    // The last number is the column count: DELAY has two because buildControls() puts its controls
    // in columns 0 and 1, while the other panels use column 0 alone.
    sections = {
        { "DELAY", {}, nullptr, 2 },        { "TONE", {}, &toneSwitch, 1 }, { "CHARACTER", {}, &characterSwitch, 1 },
        { "REVERB", {}, &reverbSwitch, 1 }, { "OUTPUT", {}, nullptr, 1 },
    };

    for (size_t i = 0; i < sectionTitleTips.size(); ++i)
    {
        sectionTitleTips[i].setTooltip (EditorTooltips::sectionTitles[i]);
        addAndMakeVisible (sectionTitleTips[i]);
        // The tip zones lie over the painted titles and receive the clicks there, so the editor
        // has to listen to them for its mouseDown() to be called.
        sectionTitleTips[i].addMouseListener (this, false); // right-click menu over the titles
    }
    multiTapTitleTip.setTooltip (EditorTooltips::multiTapTitle);
    multiTapTitleTip.addMouseListener (this, false);

    for (auto* sectionSwitch : { &toneSwitch, &characterSwitch, &reverbSwitch })
    {
        sectionSwitch->getProperties().set ("compact", true);
        addAndMakeVisible (*sectionSwitch);
    }

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    // Creating an attachment sets its switch from the parameter at once. The attachments are
    // declared after the switches in the class, so they are destroyed first; an attachment must
    // not outlive its button.
    toneSwitchAttachment =
        std::make_unique<ButtonAttachment> (context.settings.parameters, ParamIDs::toneOn, toneSwitch);
    characterSwitchAttachment =
        std::make_unique<ButtonAttachment> (context.settings.parameters, ParamIDs::characterOn, characterSwitch);
    reverbSwitchAttachment =
        std::make_unique<ButtonAttachment> (context.settings.parameters, ParamIDs::reverbOn, reverbSwitch);

    toneSwitch.setTooltip (EditorTooltips::toneSwitch);
    characterSwitch.setTooltip (EditorTooltips::characterSwitch);
    reverbSwitch.setTooltip (EditorTooltips::reverbSwitch);
}

void KestrovaAudioProcessorEditor::buildControls()
{
    namespace T = EditorTooltips;

    reverbModeToggle = &addToggle (ParamIDs::reverbMode, "Normal", reverbSection, T::reverbMode, 0)->button;
    reverbModeToggle->onClick = [this]
    {
        lastReverbMode = reverbModeToggle->getToggleState();
        resized();
    };

    syncToggle = addToggle (ParamIDs::syncEnabled, "SYNC", delaySection, T::syncEnabled, 0);
    delayTimeKnob = addKnob (ParamIDs::delayTimeMs, "DELAY TIME", delaySection, T::delayTimeMs, 0);

    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (
            context.settings.parameters.getParameter (ParamIDs::noteDivision));
        divisionKnob = std::make_unique<LegendKnob> (context.settings.parameters, ParamIDs::noteDivision,
                                                     choice != nullptr ? choice->choices : juce::StringArray());
        divisionKnob->setTooltip (T::noteDivision);
        addAndMakeVisible (*divisionKnob);
        setUpCaption (divisionLabel, "DIVISION");
        layoutEntries.push_back ({ ControlKind::divisionKnob, 0, delaySection, 0, ShowFor::always });
    }

    addKnob (ParamIDs::feedback, "FEEDBACK", delaySection, T::feedback, 1);
    addToggle (ParamIDs::pingPong, "PING PONG", delaySection, T::pingPong, 1);
    addCombo (ParamIDs::delayTimeMode, "MODE", delaySection, T::delayTimeMode, 1);
    addKnob (ParamIDs::delayGlideMs, "GLIDE", delaySection, T::delayGlideMs, 1);

    {
        auto* choice =
            dynamic_cast<juce::AudioParameterChoice*> (context.settings.parameters.getParameter (ParamIDs::filterType));
        filterSelector = std::make_unique<ContextClickable<FilterTypeSelector>> (
            context.settings.parameters, ParamIDs::filterType,
            choice != nullptr ? choice->choices : juce::StringArray());
        filterSelector->setTooltip (T::filterType);
        addAndMakeVisible (*filterSelector);
        setUpCaption (filterLabel, "FILTER");
        layoutEntries.push_back ({ ControlKind::filterSelector, 0, toneSection, 0, ShowFor::always });
    }

    addKnob (ParamIDs::toneHz, "TONE", toneSection, T::toneHz, 0);
    addKnob (ParamIDs::drive, "DRIVE", toneSection, T::drive, 0);

    addKnob (ParamIDs::wowFlutterAmount, "WOW/FLUTTER", characterSection, T::wowFlutterAmount, 0);
    addToggle (ParamIDs::reverseEnabled, "REVERSE", characterSection, T::reverseEnabled, 0);
    addToggle (ParamIDs::freeze, "FREEZE", characterSection, T::freeze, 0);
    addKnob (ParamIDs::duckAmount, "DUCK", characterSection, T::duckAmount, 0);
    keyToggle = addToggle (ParamIDs::duckKey, "KEY", characterSection, T::duckKey, 0);
    keyToggle->button.onStateChange = [this] { updateNoKeyNote(); };

    noKeyNote.setText ("no key", juce::dontSendNotification);
    noKeyNote.setJustificationType (juce::Justification::centred);
    noKeyNote.setFont (makeFont (lookAndFeel.regularTypeface, 15.0f, 0.03f));
    noKeyNote.setColour (juce::Label::textColourId, Palette::muted);
    noKeyNote.setInterceptsMouseClicks (false, false);
    addChildComponent (noKeyNote);

    addKnob (ParamIDs::reverbSize, "SIZE", reverbSection, T::reverbSize, 0);
    layoutEntries.back().showFor = ShowFor::normalEngine;
    addKnob (ParamIDs::reverbDamp, "DAMPING", reverbSection, T::reverbDamp, 0);
    layoutEntries.back().showFor = ShowFor::normalEngine;
    addKnob (ParamIDs::reverbMix, "MIX", reverbSection, T::reverbMix, 0);
    layoutEntries.back().showFor = ShowFor::normalEngine;
    addCombo (ParamIDs::springCount, "SPRINGS", reverbSection, T::springCount, 0);
    layoutEntries.back().showFor = ShowFor::springEngine;
    addKnob (ParamIDs::springTension, "TENSION", reverbSection, T::springTension, 0);
    layoutEntries.back().showFor = ShowFor::springEngine;
    addKnob (ParamIDs::springMix, "MIX", reverbSection, T::springMix, 0);
    layoutEntries.back().showFor = ShowFor::springEngine;

    addKnob (ParamIDs::dryWet, "DRY/WET", outputSection, T::dryWet, 0);
    addKnob (ParamIDs::outputGainDb, "OUTPUT", outputSection, T::outputGainDb, 0);
    addKnob (ParamIDs::echoSend, "SEND", outputSection, T::echoSend, 0);
    addThrowButton (outputSection, T::throwOn, 0);
}

void KestrovaAudioProcessorEditor::addThrowButton (int section, const juce::String& tooltip, int column)
{
    auto* parameter = context.settings.parameters.getParameter (ParamIDs::throwOn);
    jassert (parameter != nullptr);
    throwButton = std::make_unique<ContextClickable<ThrowButton>> (*parameter);
    throwButton->setTooltip (tooltip);
    addAndMakeVisible (*throwButton);
    layoutEntries.push_back ({ ControlKind::throwButton, 0, section, column, ShowFor::always });
}

// Styles a caption and adds it to the design surface, which does not take ownership; the label
// stays with its control's record or, for DIVISION and FILTER, with the editor.
void KestrovaAudioProcessorEditor::setUpCaption (juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (makeFont (lookAndFeel.regularTypeface, 20.0f, 0.03f));
    caption.setColour (juce::Label::textColourId, Palette::sky);
    caption.setVisible (true);
    addChildComponent (caption);
}

// Creates a knob with its caption, attachment and layout entry, and returns a pointer that stays
// owned by knobs. The entry starts as always shown; callers that want it for one reverb engine
// change it afterwards.
KnobControl* KestrovaAudioProcessorEditor::addKnob (const juce::String& parameterID, const juce::String& caption,
                                                    int section, const juce::String& tooltip, int column)
{
    auto record = std::make_unique<KnobControl> (parameterID);
    record->slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 24);
    record->slider.setTooltip (tooltip);
    record->slider.setVisible (true);
    addChildComponent (record->slider);
    setUpCaption (record->caption, caption);

    // An unknown ID leaves the control unattached rather than failing.
    if (context.settings.parameters.getParameter (parameterID) != nullptr)
        record->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            context.settings.parameters, parameterID, record->slider);

    // The index is the size before the push, so the entry must be made first. DELAY TIME, the
    // first knob, gets index 0 and FEEDBACK gets 1.
    layoutEntries.push_back ({ ControlKind::knob, (std::int32_t)knobs.size(), section, column, ShowFor::always });
    knobs.push_back (std::move (record));
    return knobs.back().get();
}

ComboControl* KestrovaAudioProcessorEditor::addCombo (const juce::String& parameterID, const juce::String& caption,
                                                      int section, const juce::String& tooltip, int column)
{
    auto record = std::make_unique<ComboControl> (parameterID);
    record->box.setTooltip (tooltip);
    record->box.setVisible (true);
    addChildComponent (record->box);
    setUpCaption (record->caption, caption);

    auto* parameter = context.settings.parameters.getParameter (parameterID);
    // The items must be in the list before the attachment is made, because it selects the
    // parameter's current choice straight away. Item IDs start at 1, as a combo box uses 0 for no
    // selection: with four choices, the last has index 3 and ID 4. A parameter that is not a
    // choice leaves the list empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        record->box.addItemList (choice->choices, 1);

    if (parameter != nullptr)
        record->attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            context.settings.parameters, parameterID, record->box);

    layoutEntries.push_back ({ ControlKind::combo, (std::int32_t)combos.size(), section, column, ShowFor::always });
    combos.push_back (std::move (record));
    return combos.back().get();
}

// Works like addKnob(), but the caption is the button's own text, so no separate label is made.
ToggleControl* KestrovaAudioProcessorEditor::addToggle (const juce::String& parameterID, const juce::String& caption,
                                                        int section, const juce::String& tooltip, int column)
{
    auto record = std::make_unique<ToggleControl> (parameterID);
    record->button.setButtonText (caption);
    record->button.setTooltip (tooltip);
    record->button.setVisible (true);
    addChildComponent (record->button);

    if (context.settings.parameters.getParameter (parameterID) != nullptr)
        record->attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            context.settings.parameters, parameterID, record->button);

    layoutEntries.push_back ({ ControlKind::toggle, (std::int32_t)toggles.size(), section, column, ShowFor::always });
    toggles.push_back (std::move (record));
    return toggles.back().get();
}

// Compares the IDs one by one and returns null when no knob was built for this one. Parameters
// shown by another kind of control are not found here: noteDivision, for example, belongs to the
// division knob and is in none of the three lists.
KnobControl* KestrovaAudioProcessorEditor::findKnob (const juce::String& parameterID) const
{
    for (auto& knob : knobs)
        if (knob->parameterID == parameterID)
            return knob.get();
    return nullptr;
}

ComboControl* KestrovaAudioProcessorEditor::findCombo (const juce::String& parameterID) const
{
    for (auto& combo : combos)
        if (combo->parameterID == parameterID)
            return combo.get();
    return nullptr;
}

ToggleControl* KestrovaAudioProcessorEditor::findToggle (const juce::String& parameterID) const
{
    for (auto& toggle : toggles)
        if (toggle->parameterID == parameterID)
            return toggle.get();
    return nullptr;
}

juce::Component* KestrovaAudioProcessorEditor::controlOf (const LayoutEntry& entry)
{
    switch (entry.kind)
    {
        case ControlKind::knob: return &knobs[(size_t)entry.index]->slider;
        case ControlKind::combo: return &combos[(size_t)entry.index]->box;
        case ControlKind::toggle: return &toggles[(size_t)entry.index]->button;
        case ControlKind::divisionKnob: return divisionKnob.get();
        case ControlKind::filterSelector: return filterSelector.get();
        case ControlKind::throwButton: return throwButton.get();
    }
    return nullptr;
}

juce::Component* KestrovaAudioProcessorEditor::captionOf (const LayoutEntry& entry)
{
    switch (entry.kind)
    {
        case ControlKind::knob: return &knobs[(size_t)entry.index]->caption;
        case ControlKind::combo: return &combos[(size_t)entry.index]->caption;
        case ControlKind::toggle: return nullptr;
        case ControlKind::divisionKnob: return &divisionLabel;
        case ControlKind::filterSelector: return &filterLabel;
        case ControlKind::throwButton: return nullptr;
    }
    return nullptr;
}

void KestrovaAudioProcessorEditor::updateSectionEnablement()
{
    setSectionEnabled (toneSection, toneSwitch.getToggleState());
    setSectionEnabled (characterSection, characterSwitch.getToggleState());
    setSectionEnabled (reverbSection, reverbSwitch.getToggleState());
    updateNoKeyNote();

    // With sync on the delay time comes from the note division, so DELAY TIME has no effect.
    const bool sync = syncToggle != nullptr && syncToggle->button.getToggleState();
    if (delayTimeKnob != nullptr)
    {
        setEnabledAndFaded (&delayTimeKnob->slider, !sync);
        setEnabledAndFaded (&delayTimeKnob->caption, !sync);
    }
}

void KestrovaAudioProcessorEditor::updateNoKeyNote()
{
    const bool listensToKey = keyToggle != nullptr && keyToggle->button.getToggleState();
    noKeyNote.setVisible (listensToKey && !context.meters.keyFed.load (std::memory_order_relaxed));
    noKeyNote.setAlpha (characterSwitch.getToggleState() ? 1.0f : fadedAlpha);
}

// Applies one state to every matching control and its caption. With TONE off, the filter selector,
// TONE and DRIVE are disabled and drawn at 0.35 opacity; the section's switch has no layout entry,
// so it stays usable for turning the section on again.
void KestrovaAudioProcessorEditor::setSectionEnabled (int sectionIndex, bool on)
{
    // Controls hidden by the reverb engine are set too, so they reappear in the right state. The
    // division knob belongs to DELAY, which is never bypassed.
    for (const auto& entry : layoutEntries)
    {
        if (entry.section != sectionIndex || entry.kind == ControlKind::divisionKnob)
            continue;

        setEnabledAndFaded (controlOf (entry), on);
        setEnabledAndFaded (captionOf (entry), on);
    }
}

void KestrovaAudioProcessorEditor::timerCallback()
{
    // Comes first so that the Save button and the preset name below already reflect anything it
    // changed in this tick.
    presetBarState.followHostPrograms();
    saveZoomIfChanged();

    saveButton.setVisible (presetBarState.isModified());

    const auto currentName = presetBarState.currentPresetName;
    // Refills the list only when the shown name differs, not on every tick. The refresh selects
    // the name without loading the preset again.
    if (presetCombo.getText() != currentName)
        refreshPresetCombo();

    tapEditor.refreshFromProcessor();
    updateSectionEnablement();
    historyButtons.refresh();
    compareButtons.refresh();

    if (reverbModeToggle != nullptr)
    {
        const bool spring = reverbModeToggle->getToggleState();
        // Catches mode changes that the toggle's onClick did not handle, such as a state the
        // attachment set before that handler was installed. Comparing with lastReverbMode limits
        // the full layout to real changes.
        if (spring != lastReverbMode)
        {
            lastReverbMode = spring;
            resized();
        }
    }
}
