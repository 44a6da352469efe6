/*
 * Draws a row of glyph segments and turns clicks, keys and screen-reader requests into a single
 * value change. Each of these inputs ends in selectIndex, which clamps the index and writes it to
 * the hidden slider; the attachment carries it on to the parameter. Changes from outside arrive
 * through the same slider, whose onValueChange repaints and notifies assistive technology. The
 * selection is stored nowhere else, so painting and accessibility both read it through
 * getSelectedIndex. Hit testing and painting share the slot geometry.
 */
#include "Controls/FilterTypeSelector.h"

#include "Controls/Palette.h"

namespace
{
constexpr float slotGap = 4.0f;
constexpr float segmentInset = 2.0f;
constexpr float glyphInset = 6.0f;

// The response curve of filter type index in the unit glyph box (x right, y down).
juce::Path makeGlyph (int index, juce::Rectangle<float> box)
{
    // Maps fractions of the box to pixels, so each curve below scales with its segment. They are
    // written in 18ths across and 14ths down; in a box 36 wide, 1/18 is 2 pixels from the left
    // edge.
    const auto at = [box] (float fx, float fy)
    { return juce::Point<float> (box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight()); };

    juce::Path glyph;
    switch (index)
    {
        case 0: // low pass
            glyph.startNewSubPath (at (1.0f / 18.0f, 3.0f / 14.0f));
            glyph.quadraticTo (at (1.0f / 3.0f, 3.0f / 14.0f), at (0.5f, 8.0f / 14.0f));
            glyph.quadraticTo (at (2.0f / 3.0f, 13.0f / 14.0f), at (17.0f / 18.0f, 8.0f / 14.0f));
            break;
        case 1: // high pass
            glyph.startNewSubPath (at (1.0f / 18.0f, 8.0f / 14.0f));
            glyph.quadraticTo (at (1.0f / 3.0f, 8.0f / 14.0f), at (0.5f, 3.0f / 14.0f));
            // The control point lies above the box, but the curve only bends towards it: halfway
            // along, y is (3 - 4 + 3) / 4 = 0.5 fourteenths, still inside.
            glyph.quadraticTo (at (2.0f / 3.0f, -2.0f / 14.0f), at (17.0f / 18.0f, 3.0f / 14.0f));
            break;
        case 2: // band pass
            glyph.startNewSubPath (at (1.0f / 18.0f, 8.0f / 14.0f));
            glyph.lineTo (at (1.0f / 3.0f, 8.0f / 14.0f));
            glyph.lineTo (at (0.5f, 2.0f / 14.0f));
            glyph.lineTo (at (2.0f / 3.0f, 8.0f / 14.0f));
            glyph.lineTo (at (17.0f / 18.0f, 8.0f / 14.0f));
            break;
        default: // notch, and any further type
            glyph.startNewSubPath (at (1.0f / 18.0f, 3.0f / 14.0f));
            glyph.lineTo (at (1.0f / 3.0f, 3.0f / 14.0f));
            glyph.lineTo (at (0.5f, 10.0f / 14.0f));
            glyph.lineTo (at (2.0f / 3.0f, 3.0f / 14.0f));
            glyph.lineTo (at (17.0f / 18.0f, 3.0f / 14.0f));
            break;
    }
    return glyph;
}

// Screen readers see the choice as a stepped value whose text is the choice's name.
class ChoiceValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ChoiceValueInterface (FilterTypeSelector& s) : selector (s) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return selector.getSelectedIndex(); }
    void setValue (double newValue) override { selector.selectIndex (juce::roundToInt (newValue)); }

    juce::String getCurrentValueAsString() const override
    {
        // StringArray gives an empty string for an index outside the list, so an empty list reads
        // as no text.
        return selector.getChoiceNames()[selector.getSelectedIndex()];
    }

    void setValueAsString (const juce::String& newValue) override
    {
        // A name, compared without regard to case, wins over a number. Failing that, digits count
        // as a zero-based index, which selectIndex clamps: with four choices, 9 selects index 3.
        // Text such as -1 or 1.5 that is not a name changes nothing.
        const int byName = selector.getChoiceNames().indexOf (newValue, true);
        if (byName >= 0)
            selector.selectIndex (byName);
        else if (newValue.containsOnly ("0123456789"))
            selector.selectIndex (newValue.getIntValue());
    }

    AccessibleValueRange getRange() const override
    {
        return { { 0.0, static_cast<double> (juce::jmax (0, selector.getNumChoices() - 1)) }, 1.0 };
    }

private:
    FilterTypeSelector& selector;
};

// Presents the selector as a slider whose value comes from ChoiceValueInterface. Both keep a plain
// reference to the selector, which works because a component owns its accessibility handler.
class SelectorAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit SelectorAccessibilityHandler (FilterTypeSelector& s) :
        AccessibilityHandler (s, juce::AccessibilityRole::slider, {},
                              Interfaces (std::make_unique<ChoiceValueInterface> (s))),
        selector (s)
    {
    }

    juce::String getHelp() const override { return selector.getTooltip(); }

private:
    FilterTypeSelector& selector;
};
} // namespace

FilterTypeSelector::FilterTypeSelector (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                        juce::StringArray names) :
    choiceNames (std::move (names)),
    slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    slider.setRange (0.0, static_cast<double> (juce::jmax (0, choiceNames.size() - 1)), 1.0);
    // The attachment brings in the parameter's own range and current value, so it comes after
    // setRange. It also comes before onValueChange is assigned, so this first update does not run
    // the callback.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    // Follows the parameter from anywhere (automation, presets, undo), not only its own clicks.
    slider.onValueChange = [this]
    {
        repaint();
        // There may be no handler, for example while the component is not in a window.
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    };

    // Reachable by keyboard traversal, but a click does not take the keyboard from the host.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    if (auto* parameter = state.getParameter (parameterID))
        setTitle (parameter->getName (64));
}

FilterTypeSelector::~FilterTypeSelector()
{
    // The attachment refers to the slider, so it has to go first. Reverse member order would do
    // that too; resetting it here makes it independent of the declaration order.
    attachment.reset();
}

int FilterTypeSelector::getSelectedIndex() const
{
    return juce::roundToInt (slider.getValue());
}

void FilterTypeSelector::selectIndex (int index)
{
    // With no choices the upper limit below would be -1, under the lower limit.
    if (choiceNames.isEmpty())
        return;
    const auto target = static_cast<double> (juce::jlimit (0, choiceNames.size() - 1, index));
    if (target != slider.getValue())
    {
        // The hidden slider is never dragged, so the gesture the host expects around a change is
        // announced here; the attachment turns it into begin and end.
        const juce::Slider::ScopedDragNotification gesture (slider);
        // Synchronous, so the attachment sees the new value while the gesture is still open; an
        // asynchronous notification would arrive after its end.
        slider.setValue (target, juce::sendNotificationSync);
    }
    repaint();
}

juce::Rectangle<float> FilterTypeSelector::getSlotBounds (int index) const
{
    const int m = juce::jmax (1, choiceNames.size());
    // The gaps come off the width before it is shared out: 200 pixels and four choices give (200 -
    // 12) / 4 = 47 per slot, starting at 0, 51, 102 and 153, so the last one ends at 200.
    const float s = (static_cast<float> (getWidth()) - static_cast<float> (m - 1) * slotGap) / static_cast<float> (m);
    return { (s + slotGap) * static_cast<float> (index), 0.0f, s, static_cast<float> (getHeight()) };
}

juce::Rectangle<float> FilterTypeSelector::getSegmentBounds (int index) const
{
    const auto slot = getSlotBounds (index);
    return { slot.getX() + segmentInset, segmentInset, juce::jmax (0.0f, slot.getWidth() - 2.0f * segmentInset),
             juce::jmax (0.0f, slot.getHeight() - 2.0f * segmentInset) };
}

void FilterTypeSelector::mouseDown (const juce::MouseEvent& event)
{
    const int n = choiceNames.size();
    const auto p = event.position;
    for (int i = 0; i < n; ++i)
    {
        const auto slot = getSlotBounds (i);
        // Right and bottom edges are excluded, and a click in a gap selects nothing.
        if (p.x >= slot.getX() && p.y >= 0.0f && p.x < slot.getRight() && p.y < slot.getBottom())
        {
            selectIndex (i);
            return;
        }
    }
}

bool FilterTypeSelector::keyPressed (const juce::KeyPress& key)
{
    if (choiceNames.isEmpty() || key.getModifiers().isAnyModifierKeyDown())
        return false;

    // selectIndex clamps, so stepping past an end keeps the selection; the key still counts as
    // handled and does not travel on to the parent.
    const int current = getSelectedIndex();
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::downKey)
        selectIndex (current - 1);
    else if (key == juce::KeyPress::rightKey || key == juce::KeyPress::upKey)
        selectIndex (current + 1);
    else if (key == juce::KeyPress::homeKey)
        selectIndex (0);
    else if (key == juce::KeyPress::endKey)
        selectIndex (choiceNames.size() - 1);
    else
        return false;
    return true;
}

void FilterTypeSelector::paint (juce::Graphics& g)
{
    // A value outside the list matches no segment, and then none is filled.
    const int selected = getSelectedIndex();
    const juce::PathStrokeType stroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    for (int i = 0; i < choiceNames.size(); ++i)
    {
        const auto segment = getSegmentBounds (i);
        if (i == selected)
        {
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (segment, 4.0f);
        }

        // The top, 8, is segmentInset plus glyphInset, so it must follow if either changes.
        const juce::Rectangle<float> glyphBox (segment.getX() + glyphInset, 8.0f,
                                               juce::jmax (0.0f, segment.getWidth() - 2.0f * glyphInset),
                                               juce::jmax (0.0f, segment.getHeight() - 2.0f * glyphInset));
        g.setColour (i == selected ? Palette::ink : Palette::sky);
        g.strokePath (makeGlyph (i, glyphBox), stroke);
    }
}

std::unique_ptr<juce::AccessibilityHandler> FilterTypeSelector::createAccessibilityHandler()
{
    return std::make_unique<SelectorAccessibilityHandler> (*this);
}
