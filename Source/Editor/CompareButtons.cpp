/*
 * Draws the compare buttons and turns their clicks into slot switches and copies. A click runs the
 * slot operation inside a history step, then refresh() reads the active slot back and sets the lit
 * and enabled states from it. The buttons therefore hold no state of their own, and code that
 * changes the active slot by another route has to call refresh() for them to follow.
 */
#include "Editor/CompareButtons.h"

#include "Controls/FontHelper.h"
#include "Controls/KestrovaLookAndFeel.h"
#include "Controls/Palette.h"

namespace
{
using Slot = CompareSlots::Slot;

const char* const slotTooltip = "Compare: switch to settings %. The settings you leave are kept in the other slot.";
const char* const copyTooltip = "Copy the active settings (%) into the other slot.";

juce::String letterOf (Slot slot)
{
    return slot == Slot::a ? "A" : "B";
}

juce::String copyText (Slot from)
{
    // The typefaces have no arrow, so the button draws it; its text carries the real one.
    return letterOf (from) + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) +
           letterOf (from == Slot::a ? Slot::b : Slot::a);
}
} // namespace

// A text button for "A→B" / "B→A": the letters in the look's button font with a drawn arrow
// between them.
class CompareButtons::CopyButton : public juce::Button
{
public:
    explicit CopyButton (Slot f) : juce::Button (copyText (f)), from (f)
    {
        setButtonText (copyText (f));
        setTooltip (juce::String (copyTooltip).replace ("%", letterOf (f)));
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        auto& look = getLookAndFeel();
        look.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

        const auto height = static_cast<float> (getHeight());
        const auto* kestrovaLook = dynamic_cast<const KestrovaLookAndFeel*> (&look);
        // Under any other look the cast gives null and the font is made without a typeface. At the
        // usual height of 28 the size is 12.6; the cap of 20 takes over from a height of about 44.
        const auto font = makeFont (kestrovaLook != nullptr ? kestrovaLook->semiBoldTypeface : nullptr,
                                    juce::jmin (0.45f * height, 20.0f));

        g.setColour (findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.setFont (font);

        const auto bounds = getLocalBounds().toFloat();
        // Each letter's box reaches 4 px past its outer third, while the arrow keeps 2 px inside
        // the middle one. At a width of 46 the boxes are 0 to 19.3 and 26.7 to 46, the arrow 17.3
        // to 28.7.
        const auto third = bounds.getWidth() / 3.0f;
        g.drawText (letterOf (from), bounds.withWidth (third + 4.0f), juce::Justification::centred, false);
        g.drawText (letterOf (from == Slot::a ? Slot::b : Slot::a), bounds.withTrimmedLeft (2.0f * third - 4.0f),
                    juce::Justification::centred, false);

        const auto y = bounds.getCentreY();
        juce::Path arrow;
        arrow.addArrow ({ third + 2.0f, y, 2.0f * third - 2.0f, y }, 1.4f, 6.0f, 5.0f);
        g.fillPath (arrow);
    }

private:
    const Slot from;
};

CompareButtons::CompareButtons (CompareSlots& s, EditHistory& h) :
    slots (s), history (h), copyAToB (std::make_unique<CopyButton> (Slot::a)),
    copyBToA (std::make_unique<CopyButton> (Slot::b))
{
    for (auto slot : { Slot::a, Slot::b })
    {
        auto& button = getSlotButton (slot);
        button.setColour (juce::TextButton::buttonOnColourId, Palette::accent);
        button.setTooltip (juce::String (slotTooltip).replace ("%", letterOf (slot)));
        button.onClick = [this, slot] { select (slot); };
        addAndMakeVisible (button);
    }
    aButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    bButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    // Both buttons share one action: refresh() enables only the one that leaves the active slot,
    // so a click always matches its label.
    copyAToB->onClick = [this] { copyActiveToOther(); };
    copyBToA->onClick = [this] { copyActiveToOther(); };
    addAndMakeVisible (*copyAToB);
    addAndMakeVisible (*copyBToA);

    refresh();
}

// Defined here because destroying the unique_ptr members needs the complete CopyButton, which the
// header only declares.
CompareButtons::~CompareButtons() = default;

juce::Button& CompareButtons::getCopyButton (Slot from) noexcept
{
    return from == Slot::a ? *copyAToB : *copyBToA;
}

void CompareButtons::select (Slot slot)
{
    bool switched = false;
    // The lambda writes a local that is read below, so this relies on recordStep() running it
    // before returning.
    history.recordStep ([&] { switched = slots.switchTo (slot); });
    refresh();
    if (switched && onSettingsReplaced != nullptr)
        onSettingsReplaced();
}

void CompareButtons::copyActiveToOther()
{
    history.recordStep ([this] { slots.copyActiveToOther(); });
    refresh();
}

void CompareButtons::refresh()
{
    const auto active = slots.getActiveSlot();
    // A notification would count as a click and call select() again from within the refresh.
    aButton.setToggleState (active == Slot::a, juce::dontSendNotification);
    bButton.setToggleState (active == Slot::b, juce::dontSendNotification);
    copyAToB->setEnabled (active == Slot::a);
    copyBToA->setEnabled (active == Slot::b);
}

void CompareButtons::resized()
{
    // At the preferred width of 164 the buttons start at 0, 30, 68 and 118.
    const int y = (getHeight() - buttonHeight) / 2;
    int x = 0;
    aButton.setBounds (x, y, slotButtonWidth, buttonHeight);
    x += slotButtonWidth;
    bButton.setBounds (x, y, slotButtonWidth, buttonHeight);
    x += slotButtonWidth + groupGap;
    copyAToB->setBounds (x, y, copyButtonWidth, buttonHeight);
    x += copyButtonWidth + copyGap;
    copyBToA->setBounds (x, y, copyButtonWidth, buttonHeight);
}
