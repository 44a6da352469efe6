// The editor's geometry and painting. Everything is computed from the design surface's size (the
// design size, whatever the zoom), the logo and the reverb engine on every resized, so a zoom, a
// resize and the engine swap share one path.

#include "Editor/KestrovaAudioProcessorEditor.h"

#include "Controls/FontHelper.h"
#include "Controls/Palette.h"
#include "Editor/EditorZoom.h"

#include <cmath>

namespace
{
// The header row keeps a 14-pixel margin above and below inside this height, which leaves 48
// pixels for its contents.
constexpr int headerHeight = 76;
constexpr int rowX = 20;
constexpr int rowY = 14;
constexpr int panelsMaxHeight = 446;
// Stands in for the logo's width-to-height ratio when no image loaded, so the header keeps its
// spacing: a 48-pixel row still reserves 68 pixels.
constexpr double fallbackLogoAspect = 1.4258064; // 221 / 155

// Floor division, also for a negative numerator (a window narrower than the panel gaps).
int floorDiv (int numerator, int denominator)
{
    // Plain integer division would truncate toward zero: -1 / 3 gives 0, where the floor gives -1.
    return static_cast<int> (std::floor (static_cast<double> (numerator) / static_cast<double> (denominator)));
}

// Places a fixed-size component centred in a slot; integer halves truncate toward zero.
void centreIn (juce::Component& component, juce::Rectangle<int> slot, int width, int height, int rowHeight)
{
    // The vertical position comes from the header row, not from the slot: a 36-pixel button in the
    // 48-pixel row lands at 14 + 6 = 20.
    component.setBounds (slot.getX() + (slot.getWidth() - width) / 2, rowY + (rowHeight - height) / 2, width, height);
}

// Insets a rectangle on all four sides without letting a size go negative: a width of 6 with an
// inset of 4 becomes 0, not -2.
juce::Rectangle<int> shrunkClamped (juce::Rectangle<int> r, int inset)
{
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0, r.getWidth() - 2 * inset),
             juce::jmax (0, r.getHeight() - 2 * inset) };
}
} // namespace

void KestrovaAudioProcessorEditor::resized()
{
    // The window's size sets the zoom; the layout itself never sees it.
    zoom = EditorZoom::zoomForWindow (getWidth(), getHeight());
    designSurface.setTransform (juce::AffineTransform::scale (zoom));

    const int width = designSurface.getWidth();
    const int height = designSurface.getHeight();
    const int headerH = juce::jmin (height, headerHeight);

    auto row = juce::Rectangle<int> (rowX, rowY, juce::jmax (width - 40, 0), juce::jmax (headerH - 28, 0));
    const int rowH = row.getHeight();
    const auto remaining = [&row] (int wanted) { return juce::jmin (wanted, row.getWidth()); };

    const double aspect =
        logo.isValid() ? static_cast<double> (logo.getWidth()) / juce::jmax (logo.getHeight(), 1) : fallbackLogoAspect;
    const int logoW = juce::jmin (juce::roundToInt (rowH * aspect), row.getWidth());
    logoBounds = { rowX, rowY, logoW, rowH };
    row.removeFromLeft (logoW);
    row.removeFromLeft (remaining (10));

    const int versionX = row.getX();
    const int columnW = remaining (130);
    row.removeFromLeft (columnW);
    const int versionH = juce::jmin (rowH, 24);
    versionLink.setBounds (versionX, rowY, columnW, versionH);
    updateLink.setBounds (versionX, rowY + versionH, columnW, juce::jmin (rowH - versionH, 20));
    row.removeFromLeft (remaining (20));

    centreIn (saveButton, row.removeFromRight (remaining (90)), 90, 36, rowH);
    row.removeFromRight (remaining (20));
    layOutHistoryAndCompare (row, rowH);

    auto arrows = row.removeFromRight (remaining (54));
    const auto prevSlot = arrows.removeFromLeft (juce::jmin (24, arrows.getWidth()));
    arrows.removeFromLeft (juce::jmin (6, arrows.getWidth()));
    centreIn (prevPresetButton, prevSlot, 24, 24, rowH);
    centreIn (nextPresetButton, arrows, 24, 24, rowH);
    row.removeFromRight (remaining (14));

    presetCombo.setBounds (row.getX(), rowY + (rowH - 40) / 2, row.getWidth(), 40);

    const int sectionsH = juce::jmin (height - headerH, panelsMaxHeight);
    layoutSections ({ 0, headerH, width, sectionsH });

    const int gap = juce::jmin (height - headerH - sectionsH, 4);
    tapEditor.setBounds (0, headerH + sectionsH + gap, width, height - headerH - sectionsH - gap);
    multiTapTitleTip.setBounds ((width - 200) / 2, tapEditor.getY() + 8, 200, 16);
    focusRing.update();
    learnOutline.update();
}

void KestrovaAudioProcessorEditor::layoutSections (juce::Rectangle<int> area)
{
    dividerY = 0;

    // Weighted widths from cumulative sums, so rounding never loses a pixel: the panels and their
    // 1-pixel gaps fill the area exactly.
    int totalWeight = 0;
    for (const auto& section : sections)
        totalWeight += section.weight;

    const int usable = area.getWidth() - static_cast<int> (sections.size() - 1);
    int x = area.getX();
    int weightBefore = 0;
    for (auto& section : sections)
    {
        const int start = floorDiv (usable * weightBefore, juce::jmax (totalWeight, 1));
        weightBefore += section.weight;
        const int end = floorDiv (usable * weightBefore, juce::jmax (totalWeight, 1));
        section.bounds = { x, area.getY(), end - start, area.getHeight() };
        x += end - start + 1;
    }

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& b = sections[i].bounds;
        if (i < sectionTitleTips.size())
            sectionTitleTips[i].setBounds (b.getX(), b.getY() + 20, b.getWidth(), 28);
        if (auto* sectionSwitch = sections[i].sectionSwitch)
            sectionSwitch->setBounds (b.getRight() - 44, b.getY() + 26, 30, 16);
    }

    const bool spring = reverbModeToggle != nullptr && reverbModeToggle->getToggleState();
    if (reverbModeToggle != nullptr)
    {
        const juce::String engineText = spring ? "Spring" : "Normal";
        if (reverbModeToggle->getButtonText() != engineText)
            reverbModeToggle->setButtonText (engineText);
    }

    for (int sectionIndex = 0; sectionIndex < static_cast<int> (sections.size()); ++sectionIndex)
    {
        const auto& panel = sections[(size_t)sectionIndex].bounds;
        auto content = shrunkClamped (panel, 4);
        const int innerWidth = content.getWidth();
        content.removeFromTop (juce::jmin (44, content.getHeight()));

        int numColumns = 1;
        for (const auto& entry : layoutEntries)
            if (entry.section == sectionIndex)
                numColumns = juce::jmax (numColumns, entry.column + 1);

        std::array<juce::Rectangle<int>, 2> columns{ content, content };
        if (numColumns > 1)
        {
            columns[1] = content.removeFromRight (juce::jlimit (0, innerWidth, (panel.getWidth() - 16) / 2));
            content.removeFromRight (juce::jmin (8, content.getWidth()));
            columns[0] = content;
        }
        std::array<int, 2> cursors{ content.getY(), content.getY() };

        for (const auto& entry : layoutEntries)
        {
            if (entry.section != sectionIndex)
                continue;

            const bool shown = entry.showFor == ShowFor::always ||
                               (entry.showFor == ShowFor::normalEngine && !spring) ||
                               (entry.showFor == ShowFor::springEngine && spring);

            if (entry.kind == ControlKind::knob || entry.kind == ControlKind::combo)
            {
                controlOf (entry)->setVisible (shown);
                captionOf (entry)->setVisible (shown);
            }
            if (!shown)
                continue;

            const auto column = static_cast<size_t> (juce::jlimit (0, 1, entry.column));
            placeEntry (entry, columns[column], cursors[column]);
        }
    }

    // Under KEY, as wide as the switch.
    if (keyToggle != nullptr)
    {
        const auto key = keyToggle->button.getBounds();
        noKeyNote.setBounds (key.getX(), key.getBottom(), key.getWidth(), 18);
    }
}

void KestrovaAudioProcessorEditor::placeEntry (const LayoutEntry& entry, juce::Rectangle<int> column, int& cursorY)
{
    const int x = column.getX();
    const int w = column.getWidth();
    int y = cursorY;

    switch (entry.kind)
    {
        case ControlKind::knob:
        {
            auto& knob = *knobs[(size_t)entry.index];
            knob.caption.setBounds (x, y, w, 20);
            knob.slider.setBounds (x, y + 26, w, 76);
            cursorY = y + 114;
            break;
        }
        case ControlKind::combo:
        {
            // In DELAY a line separates the blocks above from the MODE block.
            if (entry.section == 0)
            {
                dividerY = juce::jmax (dividerY, y);
                y += 10;
            }
            auto& combo = *combos[(size_t)entry.index];
            const int boxW = juce::jmin (w, 150);
            combo.caption.setBounds (x, y, w, 20);
            combo.box.setBounds (x + (w - boxW) / 2, y + 27, boxW, 40);
            cursorY = y + 80;
            break;
        }
        case ControlKind::toggle:
        {
            auto& button = toggles[(size_t)entry.index]->button;
            const int toggleW = toggleWidthFor (button.getButtonText(), w);
            button.setBounds (x + (w - toggleW) / 2, y, toggleW, 36);
            cursorY = y + 48;
            break;
        }
        case ControlKind::divisionKnob:
            dividerY = juce::jmax (dividerY, y);
            divisionLabel.setBounds (x, y + 10, w, 20);
            divisionKnob->setBounds (x, y + 36, w, 150);
            cursorY = y + 198;
            break;
        case ControlKind::filterSelector:
            filterLabel.setBounds (x, y, w, 20);
            filterSelector->setBounds (x, y + 26, w, 42);
            cursorY = y + 80;
            break;
        case ControlKind::throwButton:
        {
            const int buttonW = juce::jmin (w, 110);
            throwButton->setBounds (x + (w - buttonW) / 2, y, buttonW, 36);
            cursorY = y + 48;
            break;
        }
    }
}

int KestrovaAudioProcessorEditor::toggleWidthFor (const juce::String& text, int maxWidth) const
{
    // The switch graphic (54), the gap to the text (10) and a little air, plus the text as the look
    // and feel draws it.
    juce::GlyphArrangement glyphs;
    // The font must match the one the button text is drawn with, or the measured width is wrong.
    // The count of -1 takes in all glyphs, and true includes whitespace.
    glyphs.addLineOfText (makeFont (lookAndFeel.regularTypeface, 20.0f, 0.04f), text, 0.0f, 0.0f);
    const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
    // Rounds up so the last glyph is not cut: a text 50.3 wide gives 51 + 66 = 117, unless the
    // column is narrower.
    return juce::jmin (static_cast<int> (std::ceil (textWidth)) + 66, maxWidth);
}

void KestrovaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // A window a host sized off the design's proportions shows the background beyond the design.
    g.fillAll (Palette::background);
    // The design surface's transform does not reach the editor's own painting, so the same scale
    // is applied here. It follows fillAll, which must cover the real window.
    g.addTransform (juce::AffineTransform::scale (zoom));

    const int width = designSurface.getWidth();

    g.setColour (Palette::ink);
    g.fillRect (0, 0, width, headerHeight);

    if (logo.isValid())
        g.drawImage (logo, logoBounds.toFloat(), juce::RectanglePlacement::centred);

    // Shows through the gaps between the panels and above the tap timeline.
    g.setColour (Palette::band);
    // The height is the panels' maximum of 446 plus the 4-pixel gap above the tap editor. It is
    // painted before the panels, which cover all but the gaps.
    g.fillRect (0, headerHeight, width, 450);

    const auto titleFont = makeFont (lookAndFeel.semiBoldTypeface, 24.0f, 0.08f);
    for (const auto& section : sections)
    {
        g.setColour (Palette::panel);
        g.fillRect (section.bounds);

        g.setColour (Palette::accent);
        g.setFont (titleFont);
        g.drawText (section.title, section.bounds.getX(), section.bounds.getY() + 20, section.bounds.getWidth(), 28,
                    juce::Justification::centred, false);
    }

    // Zero means no entry asked for a divider. The line runs across the first panel only, 14
    // pixels in from each side.
    if (dividerY > 0 && !sections.empty())
    {
        const auto delay = sections.front().bounds.toFloat();
        g.setColour (Palette::track);
        g.drawLine (delay.getX() + 14.0f, static_cast<float> (dividerY), delay.getRight() - 14.0f,
                    static_cast<float> (dividerY), 1.0f);
    }
}
