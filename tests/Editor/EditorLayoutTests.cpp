#include "Controls/Palette.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{
// Bases are constructed before members and destroyed after them, so openEditor() runs on a
// finished EditorFixture and the editor is gone before that fixture is. GoogleTest builds a new
// object per test, so layout changes do not carry over.
struct EditorLayoutTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();

    // 1 selects Spring and 0 Normal. Running the tick here brings button text, visibility and
    // positions up to date before this returns, without waiting for the message loop.
    void selectEngine (bool spring)
    {
        setParameter (ParamIDs::reverbMode, spring ? 1.0f : 0.0f);
        editor->timerCallback();
    }

    // Each lookup covers one kind of control, so pick the helper by how the editor shows the
    // parameter: delayTimeMode is a combo, reverbMode a toggle.
    juce::Slider& slider (const char* id) { return editor->findKnob (id)->slider; }
    juce::Label& knobCaption (const char* id) { return editor->findKnob (id)->caption; }
    juce::ComboBox& box (const char* id) { return editor->findCombo (id)->box; }
    juce::Label& comboCaption (const char* id) { return editor->findCombo (id)->caption; }
    juce::ToggleButton& toggle (const char* id) { return editor->findToggle (id)->button; }
};

struct Placement
{
    const char* what;
    juce::Component* component;
    juce::Rectangle<int> expected;
};

void expectPlacements (std::initializer_list<Placement> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // ASSERT leaves only this function, so a null component ends the remaining rows while the
        // calling test carries on. A wrong rectangle does not stop the loop.
        ASSERT_NE (c.component, nullptr);
        EXPECT_EQ (c.component->getBounds(), c.expected);
    }
}
} // namespace

TEST_F (EditorLayoutTest, WindowOpensAtItsDesignSize)
{
    // The coordinates in the other tests hold for this size at zoom 1. Panels and gaps give the
    // width, 360 + 4 * 180 + 4 = 1084, and the timeline's end gives the height, 526 + 218 = 744.
    EXPECT_EQ (editor->getWidth(), 1084);
    EXPECT_EQ (editor->getHeight(), 744);
    EXPECT_EQ (editor->getZoom(), 1.0f);
}

TEST_F (EditorLayoutTest, HeaderAndTimelineSitWhereTheyBelong)
{
    // Image and bounds are both 3:2 (1200 by 800, 72 by 48), so the logo fits without distortion.
    // Artwork of another size stops the test here.
    ASSERT_EQ (editor->getLogo().getWidth(), 1200);
    ASSERT_EQ (editor->getLogo().getHeight(), 800);
    EXPECT_EQ (editor->getLogoBounds(), juce::Rectangle<int> (20, 14, 72, 48));

    expectPlacements ({
        { "version link", &editor->getVersionLink(), { 102, 14, 130, 24 } },
        { "update link", &editor->getUpdateLink(), { 102, 38, 130, 20 } },
        { "preset combo", &editor->getPresetCombo(), { 252, 18, 388, 40 } },
        { "previous arrow", &editor->getPrevPresetButton(), { 654, 26, 24, 24 } },
        { "next arrow", &editor->getNextPresetButton(), { 684, 26, 24, 24 } },
        { "undo/redo arrows", &editor->getHistoryButtons(), { 722, 26, 54, 24 } },
        { "A/B buttons", &editor->getCompareButtons(), { 790, 24, 164, 28 } },
        { "Save", &editor->getSaveButton(), { 974, 20, 90, 36 } },
        { "tap editor", &editor->getTapEditor(), { 0, 526, 1084, 218 } },
        { "multi-tap title tip", &editor->getMultiTapTitleTip(), { 442, 534, 200, 16 } },
    });
}

TEST_F (EditorLayoutTest, PanelsAreWeightedAndFillTheWidthWithOnePixelGaps)
{
    struct Case
    {
        const char* title;
        int x, width;
    } const cases[] = {
        { "DELAY", 0, 360 },    { "TONE", 361, 180 },   { "CHARACTER", 542, 180 },
        { "REVERB", 723, 180 }, { "OUTPUT", 904, 180 },
    };

    const auto& sections = editor->getSections();
    ASSERT_EQ (sections.size(), std::size (cases));
    for (size_t i = 0; i < sections.size(); ++i)
    {
        SCOPED_TRACE (cases[i].title);
        EXPECT_EQ (sections[i].title, cases[i].title);
        EXPECT_EQ (sections[i].bounds, juce::Rectangle<int> (cases[i].x, 76, cases[i].width, 446));
        EXPECT_EQ (editor->getSectionTitleTip ((int)i).getBounds(),
                   juce::Rectangle<int> (cases[i].x, 96, cases[i].width, 28));
        if (i > 0)
        {
            EXPECT_EQ (sections[i].bounds.getX(), sections[i - 1].bounds.getRight() + 1);
        }
        // TONE, CHARACTER and REVERB carry a switch. It ends 14 pixels short of the panel's right
        // edge and is centred in the title band: 96 + (28 - 16) / 2 = 102.
        if (i >= 1 && i <= 3)
        {
            ASSERT_NE (sections[i].sectionSwitch, nullptr);
            EXPECT_EQ (sections[i].sectionSwitch->getBounds(),
                       juce::Rectangle<int> (cases[i].x + cases[i].width - 44, 102, 30, 16));
        }
    }
    EXPECT_EQ (sections.back().bounds.getRight(), 1084);
    EXPECT_EQ (sections[0].sectionSwitch, nullptr);
    EXPECT_EQ (sections[4].sectionSwitch, nullptr);
}

TEST_F (EditorLayoutTest, ControlsStackInCreationOrderInTheirColumns)
{
    expectPlacements ({
        // DELAY, left column: SYNC, DELAY TIME, DIVISION.
        { "DELAY TIME caption", &knobCaption (ParamIDs::delayTimeMs), { 4, 172, 172, 20 } },
        { "DELAY TIME knob", &slider (ParamIDs::delayTimeMs), { 4, 198, 172, 76 } },
        { "DIVISION caption", &editor->getDivisionLabel(), { 4, 296, 172, 20 } },
        { "DIVISION knob", &editor->getDivisionKnob(), { 4, 322, 172, 150 } },
        // DELAY, right column: FEEDBACK, PING PONG, MODE, GLIDE.
        { "FEEDBACK caption", &knobCaption (ParamIDs::feedback), { 184, 124, 172, 20 } },
        { "FEEDBACK knob", &slider (ParamIDs::feedback), { 184, 150, 172, 76 } },
        { "MODE caption", &comboCaption (ParamIDs::delayTimeMode), { 184, 296, 172, 20 } },
        { "MODE box", &box (ParamIDs::delayTimeMode), { 195, 323, 150, 40 } },
        { "GLIDE caption", &knobCaption (ParamIDs::delayGlideMs), { 184, 376, 172, 20 } },
        // TONE
        { "FILTER caption", &editor->getFilterLabel(), { 365, 124, 172, 20 } },
        { "FILTER selector", &editor->getFilterSelector(), { 365, 150, 172, 42 } },
        { "TONE caption", &knobCaption (ParamIDs::toneHz), { 365, 204, 172, 20 } },
        { "DRIVE caption", &knobCaption (ParamIDs::drive), { 365, 318, 172, 20 } },
        // CHARACTER: WOW/FLUTTER, REVERSE, FREEZE, DUCK.
        { "WOW/FLUTTER caption", &knobCaption (ParamIDs::wowFlutterAmount), { 546, 124, 172, 20 } },
        { "DUCK caption", &knobCaption (ParamIDs::duckAmount), { 546, 334, 172, 20 } },
        // REVERB with the Normal engine.
        { "SIZE caption", &knobCaption (ParamIDs::reverbSize), { 727, 172, 172, 20 } },
        { "DAMPING caption", &knobCaption (ParamIDs::reverbDamp), { 727, 286, 172, 20 } },
        { "MIX caption", &knobCaption (ParamIDs::reverbMix), { 727, 400, 172, 20 } },
        // OUTPUT
        { "DRY/WET caption", &knobCaption (ParamIDs::dryWet), { 908, 124, 172, 20 } },
        { "OUTPUT knob", &slider (ParamIDs::outputGainDb), { 908, 264, 172, 76 } },
        { "SEND caption", &knobCaption (ParamIDs::echoSend), { 908, 352, 172, 20 } },
        { "SEND knob", &slider (ParamIDs::echoSend), { 908, 378, 172, 76 } },
        { "THROW button", &editor->getThrowButton(), { 939, 466, 110, 36 } },
    });
    // THROW ends inside the OUTPUT panel, clear of the timeline.
    EXPECT_LE (editor->getThrowButton().getBottom(), editor->getSections()[4].bounds.getBottom() - 4);

    struct ToggleRow
    {
        const char* id;
        int columnX, y;
    } const toggleRows[] = {
        { ParamIDs::syncEnabled, 4, 124 }, { ParamIDs::pingPong, 184, 238 },   { ParamIDs::reverseEnabled, 546, 238 },
        { ParamIDs::freeze, 546, 286 },    { ParamIDs::reverbMode, 727, 124 }, { ParamIDs::duckKey, 546, 448 },
    };
    for (const auto& row : toggleRows)
    {
        SCOPED_TRACE (row.id);
        const auto bounds = toggle (row.id).getBounds();
        EXPECT_EQ (bounds.getY(), row.y);
        EXPECT_EQ (bounds.getHeight(), 36);
        EXPECT_EQ (bounds.getWidth(), editor->toggleWidthFor (toggle (row.id).getButtonText(), 172));
        EXPECT_EQ (bounds.getX(), row.columnX + (172 - bounds.getWidth()) / 2);
    }

    EXPECT_EQ (editor->getDividerY(), 286);

    // "no key" right under KEY, within the panel.
    const auto key = toggle (ParamIDs::duckKey).getBounds();
    EXPECT_EQ (editor->getNoKeyNote().getBounds(),
               juce::Rectangle<int> (key.getX(), key.getBottom(), key.getWidth(), 18));
    EXPECT_LE (editor->getNoKeyNote().getBottom(), editor->getSections()[2].bounds.getBottom());
}

TEST_F (EditorLayoutTest, EngineSwapShowsThreeReverbControlsThatTakeNoRoomWhenHidden)
{
    const char* normal[] = { ParamIDs::reverbSize, ParamIDs::reverbDamp, ParamIDs::reverbMix };
    const char* spring[] = { ParamIDs::springTension, ParamIDs::springMix };

    // Starting with Spring makes the first pass a real swap, as the editor opens on Normal. Ending
    // on Spring is needed by the placements after the loop.
    for (const bool useSpring : { true, false, true })
    {
        SCOPED_TRACE (useSpring ? "Spring" : "Normal");
        selectEngine (useSpring);

        EXPECT_EQ (toggle (ParamIDs::reverbMode).getButtonText(), useSpring ? "Spring" : "Normal");
        for (const auto* id : normal)
        {
            EXPECT_EQ (slider (id).isVisible(), !useSpring) << id;
            EXPECT_EQ (knobCaption (id).isVisible(), !useSpring) << id;
        }
        for (const auto* id : spring)
        {
            EXPECT_EQ (slider (id).isVisible(), useSpring) << id;
            EXPECT_EQ (knobCaption (id).isVisible(), useSpring) << id;
        }
        EXPECT_EQ (box (ParamIDs::springCount).isVisible(), useSpring);
        EXPECT_EQ (comboCaption (ParamIDs::springCount).isVisible(), useSpring);
    }

    // SPRINGS starts at 172, just where SIZE does under Normal, so the hidden knobs leave no gap.
    // A combo takes 80 pixels in all, which puts TENSION at 252, and a knob's 114 then puts MIX at
    // 366.
    expectPlacements ({
        { "SPRINGS caption", &comboCaption (ParamIDs::springCount), { 727, 172, 172, 20 } },
        { "SPRINGS box", &box (ParamIDs::springCount), { 738, 199, 150, 40 } },
        { "TENSION caption", &knobCaption (ParamIDs::springTension), { 727, 252, 172, 20 } },
        { "Spring MIX caption", &knobCaption (ParamIDs::springMix), { 727, 366, 172, 20 } },
    });
    // The REVERB combo adds no divider: that is DELAY's alone.
    EXPECT_EQ (editor->getDividerY(), 286);
}

TEST_F (EditorLayoutTest, ToggleWidthFollowsItsTextButNeverExceedsTheColumn)
{
    const int shortWidth = editor->toggleWidthFor ("SYNC", 172);
    EXPECT_GT (shortWidth, 66);
    EXPECT_LT (shortWidth, 172);
    EXPECT_LT (shortWidth, editor->toggleWidthFor ("PING PONG", 172));
    EXPECT_EQ (editor->toggleWidthFor ("A FAR TOO LONG CAPTION FOR ANY COLUMN", 172), 172);
    EXPECT_EQ (editor->toggleWidthFor ("", 172), 66);

    auto& pingPong = toggle (ParamIDs::pingPong);
    pingPong.setButtonText ("A FAR TOO LONG CAPTION FOR ANY COLUMN");
    // At full width the centring offset is (172 - 172) / 2 = 0, so the toggle starts at its
    // column's own x, 184.
    editor->resized();
    EXPECT_EQ (pingPong.getBounds(), juce::Rectangle<int> (184, 238, 172, 36));
}

TEST_F (EditorLayoutTest, SwitchesAndTheMultiTapTipTakeTheClicksInTheirZones)
{
    // A section switch lies above the title tip it overlaps; the multi-tap tip above the timeline.
    editor->setVisible (true); // hit testing only finds visible components
    const auto& reverb = editor->getSections()[3];
    // The switch's centre, (874, 110), also lies inside the title tip, which spans x 723 to 903,
    // so stacking order decides who gets the click. The next point is in the same band but left of
    // the switch.
    EXPECT_EQ (editor->getComponentAt (reverb.sectionSwitch->getBounds().getCentre()), reverb.sectionSwitch);
    EXPECT_EQ (editor->getComponentAt (reverb.bounds.getX() + 20, 110), &editor->getSectionTitleTip (3));
    EXPECT_EQ (editor->getComponentAt (542, 540), &editor->getMultiTapTitleTip());
    EXPECT_EQ (editor->getComponentAt (300, 540), &editor->getTapEditor());
}

TEST_F (EditorLayoutTest, PaintFillsBandsPanelsTitlesAndTheDivider)
{
    // At scale 1 an image pixel is an editor pixel, so component bounds serve as pixel coordinates
    // below.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // The probes keep clear of controls: DELAY's last column is 359, so 360 is the gap, and row
    // 523 lies between the panels' end at 522 and the timeline at 526.
    struct Case
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour colour;
    } const cases[] = {
        { "header", { 240, 70 }, Palette::ink },
        { "gap between DELAY and TONE", { 360, 300 }, Palette::band },
        { "gap above the tap editor", { 500, 523 }, Palette::band },
        { "panel", { 700, 500 }, Palette::panel },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (image.getPixelAt (c.at.x, c.at.y).getARGB(), c.colour.getARGB());
    }

    // The divider runs 14 pixels in from both DELAY edges at dividerY (a 1-pixel line on a pixel
    // boundary shows as two half-covered rows).
    const auto dividerPixel = image.getPixelAt (180, 286);
    // The line spans x 14 to 346, so 180 is on it while 10 and 349 are just outside. Being half
    // covered, it blends with the panel, so the test asks for a difference and not for an exact
    // colour.
    EXPECT_NE (dividerPixel.getARGB(), Palette::panel.getARGB());
    EXPECT_EQ (image.getPixelAt (10, 286).getARGB(), Palette::panel.getARGB());
    EXPECT_EQ (image.getPixelAt (349, 286).getARGB(), Palette::panel.getARGB());

    // Each title is drawn in the accent colour, centred in its band (the switch, also accent when
    // on, is left out).
    for (const auto& section : editor->getSections())
    {
        SCOPED_TRACE (section.title);
        // Without a switch the rectangle is empty and contains no point, so the whole band is
        // scanned. TONE's switch starts at x 497; counting its pixels would drag the measured
        // centre away from the panel's, 451.
        const auto switchArea =
            section.sectionSwitch != nullptr ? section.sectionSwitch->getBounds().expanded (1) : juce::Rectangle<int>();
        int accentPixels = 0;
        juce::Rectangle<int> found;
        for (int y = section.bounds.getY() + 20; y < section.bounds.getY() + 48; ++y)
            for (int x = section.bounds.getX(); x < section.bounds.getRight(); ++x)
                if (!switchArea.contains (x, y) && image.getPixelAt (x, y).getARGB() == Palette::accent.getARGB())
                {
                    ++accentPixels;
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
                }
        // Exact matching skips the smoothed edges of letters, so this asks for solid text. The
        // centre may be 3 pixels off because letter shapes do not fill their space evenly.
        EXPECT_GT (accentPixels, 20);
        EXPECT_NEAR (found.getCentreX(), section.bounds.getCentreX(), 3);
    }
}

TEST_F (EditorLayoutTest, ScreenshotsOfBothEnginesForPeopleToCompare)
{
    for (const bool spring : { false, true })
    {
        selectEngine (spring);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), 1084);
        ASSERT_EQ (image.getHeight(), 744);
        // No image is compared here: the test fails on a wrong size or a missing file, and the two
        // names keep the engines' pictures apart.
        const auto file = writeSnapshot (image, spring ? "Editor-Spring" : "Editor-Normal");
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }
}
