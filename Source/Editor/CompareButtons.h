#pragma once

#include "Core/CompareSlots.h"
#include "Core/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The A/B compare buttons of the editor's header: "A" and "B" switch slots (the active one is lit),
// "A→B" and "B→A" copy the active slot into the other (only the one leaving the active slot is
// enabled). Every switch and copy is one undo step.
class CompareButtons : public juce::Component
{
public:
    static constexpr int slotButtonWidth = 30;
    static constexpr int copyButtonWidth = 46;
    static constexpr int groupGap = 8;
    static constexpr int copyGap = 4;
    static constexpr int buttonHeight = 28;
    static constexpr int preferredWidth = 2 * slotButtonWidth + groupGap + 2 * copyButtonWidth + copyGap;

    CompareButtons (CompareSlots& slots, EditHistory& history);
    ~CompareButtons() override;

    // Called after a switch changed the settings, so the window can show them at once.
    std::function<void()> onSettingsReplaced;

    // What the buttons do: switch to a slot (nothing when it is already active); copy the active
    // slot into the other.
    void select (CompareSlots::Slot slot);
    void copyActiveToOther();

    // Lights the active slot's button and enables the copy leaving it.
    void refresh();

    void resized() override;

    juce::TextButton& getSlotButton (CompareSlots::Slot slot) noexcept
    {
        return slot == CompareSlots::Slot::a ? aButton : bButton;
    }
    juce::Button& getCopyButton (CompareSlots::Slot from) noexcept;

private:
    class CopyButton;

    CompareSlots& slots;
    EditHistory& history;
    juce::TextButton aButton{ "A" }, bButton{ "B" };
    std::unique_ptr<CopyButton> copyAToB, copyBToA;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareButtons)
};
