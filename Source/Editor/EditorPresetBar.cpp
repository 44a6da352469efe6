// The preset bar in the editor's header: the preset list, the arrows and the "Save Template" dialog.

#include "Editor/KestrovaAudioProcessorEditor.h"

#include "Presets/FactoryPresets.h"

namespace
{
constexpr int saveResult = 1;
constexpr int cancelResult = 0;

// Why a template could not be written to folder, in words for the user.
juce::String reasonForFailedWrite (const juce::File& folder)
{
    if (folder == juce::File())
        return "There is no folder for templates: the application-data folder could not be found or created.";
    if (!folder.hasWriteAccess())
        return "The folder is read-only.";
    return "The file could not be written (the disk may be full, or the file is not accessible).";
}
} // namespace

void KestrovaAudioProcessorEditor::refreshPresetCombo()
{
    presetCombo.clear (juce::dontSendNotification);

    // Item IDs follow the list position, so a factory preset keeps its ID even if its name is empty.
    int itemId = 1;
    presetCombo.addSectionHeading ("Factory");
    for (const auto& preset : getFactoryPresets())
    {
        if (preset.name.isNotEmpty())
            presetCombo.addItem (preset.name, itemId);
        ++itemId;
    }

    if (!presetBarState.userPresets.empty())
    {
        presetCombo.addSectionHeading ("User");
        for (const auto& preset : presetBarState.userPresets)
        {
            if (preset.name.isNotEmpty())
                presetCombo.addItem (preset.name, itemId);
            ++itemId;
        }
    }

    const auto& current = presetBarState.currentPresetName;
    int selectedId = 0;
    if (current.isNotEmpty())
        for (int i = 0; i < presetCombo.getNumItems(); ++i)
            if (presetCombo.getItemText (i) == current)
            {
                selectedId = presetCombo.getItemId (i);
                break;
            }

    presetCombo.setSelectedId (selectedId, juce::dontSendNotification);
}

void KestrovaAudioProcessorEditor::stepPreset (int delta)
{
    const int count = presetCombo.getNumItems();
    if (count == 0)
        return;

    int index = delta > 0 ? -1 : 0;
    for (int i = 0; i < count; ++i)
        if (presetCombo.getItemText (i) == presetBarState.currentPresetName)
        {
            index = i;
            break;
        }

    const int target = ((count + index + delta) % count + count) % count;
    context.editHistory.recordStep ([&] { presetBarState.loadPresetByName (presetCombo.getItemText (target)); });
    refreshPresetCombo();
    tapEditor.refreshFromProcessor();
}

void KestrovaAudioProcessorEditor::showSaveDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> (
        "Save Template", "Name this template:", juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", "My Template", {}, false);
    dialog->addButton ("Save", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    // The framework puts its buttons first in the dialog's focus order, so the keyboard would land
    // on "Save". Given the same rank, the name field comes first (it is above them) and the
    // keyboard goes there whenever the dialog takes it, with the proposed name selected, so typing
    // replaces it.
    if (auto* nameField = dialog->getTextEditor ("name"))
    {
        nameField->setExplicitFocusOrder (1);
        nameField->setSelectAllWhenFocused (true);
    }
    openDialog (std::move (dialog));

    if (saveDialog != nullptr)
        if (auto* nameField = saveDialog->getTextEditor ("name"))
            nameField->grabKeyboardFocus();
}

void KestrovaAudioProcessorEditor::openDialog (std::unique_ptr<juce::AlertWindow> dialog)
{
    // The dialog is a window of its own, so it is given the editor's look explicitly. It is
    // deleted before the look and feel (in the destructor, or when it closes).
    dialog->setLookAndFeel (&lookAndFeel);

    // A dialog that is replaced or deleted with the window still completes later, with result 0.
    // The completion then finds the editor gone, or saveDialog holding another dialog, and does
    // nothing: it must neither save nor close the dialog that replaced it.
    const juce::Component::SafePointer<KestrovaAudioProcessorEditor> safeThis (this);
    const juce::Component::SafePointer<juce::Component> safeDialog (dialog.get());
    auto* completion = juce::ModalCallbackFunction::create (
        [safeThis, safeDialog] (int result)
        {
            if (safeThis != nullptr)
                safeThis->saveDialogClosed (result, safeDialog.getComponent());
        });

    saveDialog = std::move (dialog);
    saveDialog->enterModalState (true, completion, false);
}

void KestrovaAudioProcessorEditor::saveDialogClosed (int result, juce::Component* dialog)
{
    if (dialog == nullptr || dialog != saveDialog.get())
        return;

    if (result == saveResult)
    {
        const auto name = saveDialog->getTextEditorContents ("name").trim();
        if (name.isNotEmpty())
        {
            const auto saved = presetBarState.saveUserPreset (name);
            refreshPresetCombo();
            saveButton.setVisible (presetBarState.isModified());

            if (!saved.fileWritten)
            {
                showSaveFailedNotice (saved.name);
                return;
            }
        }
    }

    saveDialog.reset();
}

void KestrovaAudioProcessorEditor::showSaveFailedNotice (const juce::String& presetName)
{
    // The template stays in the list for as long as this window is open, but the next window will
    // not find it: the user has to know it was not saved.
    const auto folder = presetBarState.getUserPresetFolder();
    const auto fileName = juce::File::createLegalFileName (presetName) + ".xml";
    const auto where = folder == juce::File() ? fileName : folder.getChildFile (fileName).getFullPathName();

    const auto message = "The template \"" + presetName + "\" could not be saved as " + where + ".\n\n" +
                         reasonForFailedWrite (folder) + "\n\nIt stays in the list until this window is closed.";

    auto notice = std::make_unique<juce::AlertWindow> ("Template Not Saved", message,
                                                       juce::MessageBoxIconType::WarningIcon, nullptr);
    notice->addButton ("OK", cancelResult, juce::KeyPress (juce::KeyPress::returnKey),
                       juce::KeyPress (juce::KeyPress::escapeKey));
    openDialog (std::move (notice));
}
