// The editor's side of MIDI learn: the right-click menu of every control of a parameter, the
// outline round the control waiting for MIDI, and the MIDI map's items in the background menu.

#include "Editor/KestrovaAudioProcessorEditor.h"

#include "Core/ParameterIDs.h"

namespace
{
// The menus show the names the manual uses.
constexpr const char* learnItem = "MIDI Learn";
constexpr const char* forgetItem = "Forget MIDI";
constexpr const char* momentaryItem = "Momentary";
constexpr const char* toggleItem = "Toggle";
constexpr const char* forgetAllItem = "Forget All MIDI";
constexpr const char* rememberItem = "Remember MIDI Map as Default";
} // namespace

void KestrovaAudioProcessorEditor::setUpMidiLearn()
{
    const auto add = [this] (const juce::String& parameterID, auto& control)
    {
        learnableControls.emplace_back (parameterID, &control);
        control.onContextClick = [this, parameterID] { showControlMenu (parameterID); };
    };

    for (auto& knob : knobs)
        add (knob->parameterID, knob->slider);
    for (auto& combo : combos)
        add (combo->parameterID, combo->box);
    for (auto& toggle : toggles)
        add (toggle->parameterID, toggle->button);
    add (ParamIDs::noteDivision, divisionKnob->getSlider());
    add (ParamIDs::filterType, *filterSelector);
    add (ParamIDs::toneOn, toneSwitch);
    add (ParamIDs::characterOn, characterSwitch);
    add (ParamIDs::reverbOn, reverbSwitch);
    add (ParamIDs::multiTapSync, tapEditor.getSyncLockButton());
    add (ParamIDs::throwOn, *throwButton);

    context.midiLearn.addChangeListener (this);
    changeListenerCallback (&context.midiLearn);
}

juce::Component* KestrovaAudioProcessorEditor::findLearnableControl (const juce::String& parameterID) const
{
    for (const auto& [id, control] : learnableControls)
        if (id == parameterID)
            return control;
    return nullptr;
}

void KestrovaAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Learning started, stopped or bound: the outline goes to whatever waits now, or away.
    learnOutline.setTarget (findLearnableControl (context.midiLearn.getLearningParameter()));
}

juce::PopupMenu KestrovaAudioProcessorEditor::createControlMenu (const juce::String& parameterID)
{
    auto& learn = context.midiLearn;
    const juce::Component::SafePointer<KestrovaAudioProcessorEditor> safeThis (this);
    // Each action asks the editor again when it runs: the menu may stay open while MIDI binds.
    const auto withLearn = [safeThis] (std::function<void (MidiLearn&)> action)
    {
        return [safeThis, action]
        {
            if (safeThis != nullptr)
                action (safeThis->context.midiLearn);
        };
    };

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    const auto binding = learn.bindingFor (parameterID);
    if (binding.has_value())
        menu.addSectionHeader (binding->trigger.describe());

    menu.addItem (learnItem, true, learn.getLearningParameter() == parameterID,
                  withLearn (
                      [parameterID] (MidiLearn& l)
                      {
                          if (l.getLearningParameter() == parameterID)
                              l.cancelLearning();
                          else
                              l.startLearning (parameterID);
                      }));

    if (!binding.has_value())
        return menu;

    menu.addItem (forgetItem, withLearn ([parameterID] (MidiLearn& l) { l.forget (parameterID); }));

    if (binding->trigger.kind == MidiTrigger::Kind::note && learn.takesNotes (parameterID))
    {
        menu.addSeparator();
        menu.addItem (momentaryItem, true, binding->momentary,
                      withLearn ([parameterID] (MidiLearn& l) { l.setMomentary (parameterID, true); }));
        menu.addItem (toggleItem, true, !binding->momentary,
                      withLearn ([parameterID] (MidiLearn& l) { l.setMomentary (parameterID, false); }));
    }
    return menu;
}

void KestrovaAudioProcessorEditor::showControlMenu (const juce::String& parameterID)
{
    createControlMenu (parameterID).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

void KestrovaAudioProcessorEditor::addMidiMapItems (juce::PopupMenu& menu)
{
    bool anyBinding = false;
    for (const auto* id : ParamIDs::all)
        anyBinding = anyBinding || context.midiLearn.bindingFor (id).has_value();

    const juce::Component::SafePointer<KestrovaAudioProcessorEditor> safeThis (this);
    menu.addSeparator();
    menu.addItem (forgetAllItem, anyBinding, false,
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->context.midiLearn.forgetAll();
                  });
    menu.addItem (rememberItem,
                  [safeThis]
                  {
                      if (safeThis != nullptr && !safeThis->context.midiLearn.rememberAsDefault())
                          safeThis->showRememberFailedNotice();
                  });
}

void KestrovaAudioProcessorEditor::showRememberFailedNotice()
{
    // New instances would start from an older map or none: the user has to know.
    const auto file = context.midiLearn.getDefaultsFile();
    const auto where = file == juce::File() ? juce::String ("the settings folder") : file.getFullPathName();
    auto notice = std::make_unique<juce::AlertWindow> ("MIDI Map Not Remembered",
                                                       "The MIDI map could not be written to " + where + ".",
                                                       juce::MessageBoxIconType::WarningIcon, nullptr);
    notice->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    openDialog (std::move (notice));
}
