/*
 * Drives a real editor through its zoom steps, corner drags, shortcuts, menu and settings file,
 * and checks the window against a design size of 1084 x 744. The layout is measured on the design
 * surface, where it must stay the same at every zoom, while the window's own size follows the
 * zoom. Persistence is tested by closing one window and opening the next over the same temporary
 * folder. The last test counts repaint requests to show that an idle window causes none.
 */
#include "Controls/ControlTestSupport.h"
#include "Core/ParameterIDs.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/EditorZoom.h"
#include "Editor/ZoomPreference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>

using namespace EditorTestSupport;

namespace
{
// The fixture base is built before the editor member and destroyed after it, so the processor and
// the version server outlive the window, and the fixture's last pump runs when the window is gone.
struct EditorZoomTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();

    // Every part of the window with its bounds in design coordinates (on the design surface).
    std::map<juce::Component*, juce::Rectangle<int>> designBounds()
    {
        // Keyed by component address, so two maps compare equal only if the same components still
        // exist at the same places. A part rebuilt during a zoom would fail the comparison as
        // well.
        std::map<juce::Component*, juce::Rectangle<int>> result;
        auto& surface = editor->getDesignSurface();
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                // Converts through all the parents in between up to the surface, but leaves out
                // the surface's own transform, which is where the zoom would show.
                result[child] = surface.getLocalArea (child, child->getLocalBounds());
                collect (*child);
            }
        };
        collect (surface);
        return result;
    }

    // Scale 1 gives one image pixel per window pixel, so the picture grows with the zoom.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    void writeSettings (const juce::String& text) { zoomSettingsFile().replaceWithText (text); }
};

// Searches one menu level only. The pointer refers to an item inside the menu and is valid only as
// long as that menu lives.
juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}
} // namespace

TEST_F (EditorZoomTest, EveryZoomKeepsTheLayoutInDesignCoordinatesAndScalesTheWindow)
{
    const auto atOneHundred = designBounds();
    // Guards the comparison below, which would pass without proving anything if hardly any parts
    // were found.
    ASSERT_GT (atOneHundred.size(), 60u);

    for (const float zoom : { 0.75f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (zoom);
        editor->setZoom (zoom);
        // These zooms are exact in binary, so they can be compared without a tolerance. The sizes
        // come out whole too: 1084 x 0.75 = 813 and 744 x 0.75 = 558.
        EXPECT_EQ (editor->getZoom(), zoom);
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1084 * zoom));
        EXPECT_EQ (editor->getHeight(), juce::roundToInt (744 * zoom));

        // The design surface fills the window exactly.
        auto& surface = editor->getDesignSurface();
        EXPECT_EQ (editor->getLocalArea (&surface, surface.getLocalBounds()), editor->getLocalBounds());

        EXPECT_EQ (designBounds(), atOneHundred);
    }
}

TEST_F (EditorZoomTest, TheWindowAt200PercentScaledDownIsTheWindowAt100Percent)
{
    const auto small = snapshot();
    editor->setZoom (2.0f);
    const auto large = snapshot();
    // Exactly twice 1084 x 744, so pixel (x, y) of the small picture matches the block starting at
    // (2x, 2y). Any other size would read wrong pixels or run past the edge, hence the assertion.
    ASSERT_EQ (large.getWidth(), 2168);
    ASSERT_EQ (large.getHeight(), 1488);
    writeSnapshot (large, "Editor-200");

    // Every 2 x 2 block of the large picture, averaged, against the pixel it stands for. Edges of
    // text and curves are rendered anew at each size, so they differ a little; shapes, colours
    // and positions must not.
    double totalDifference = 0.0;
    int farOff = 0;
    const int count = small.getWidth() * small.getHeight();
    const juce::Image::BitmapData a (small, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (large, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < small.getHeight(); ++y)
        for (int x = 0; x < small.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y);
            int worst = 0;
            for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
            {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (b.getPixelColour (2 * x + dx, 2 * y + dy).*channel)();
                // Adding 2 rounds the average to the nearest integer: a sum of 1018 gives 1020 / 4
                // = 255, where plain division would give 254.
                const int difference = std::abs ((p.*channel)() - (sum + 2) / 4);
                totalDifference += difference;
                worst = juce::jmax (worst, difference);
            }
            // A pixel is judged by its worst channel, so a wrong hue counts even when the other
            // two channels match.
            if (worst > 96)
                ++farOff;
        }

    const double meanDifference = totalDifference / (3.0 * count);
    std::cout << "[ figures  ] 200 % scaled down against 100 %: mean difference " << meanDifference
              << " of 255, pixels off by more than 96: " << farOff << " of " << count << "\n";
    EXPECT_LT (meanDifference, 2.0);
    // The mean alone could hide a small part that is badly wrong. This allows fewer than 4032 of
    // the 806496 pixels, about half a percent, to be far off.
    EXPECT_LT (farOff, count / 200);
}

TEST_F (EditorZoomTest, ResizingKeepsTheProportionsWithinTheZoomRange)
{
    EXPECT_TRUE (editor->isResizable());

    struct Case
    {
        juce::Rectangle<int> asked;
        int expectedWidth; // give or take the pixel the proportions round to
    } const cases[] = {
        { { 0, 0, 1626, 1116 }, 1626 }, // 150 %
        { { 0, 0, 5000, 5000 }, 2168 }, // beyond 200 %
        { { 0, 0, 100, 60 }, 813 },     // below 75 %
        { { 0, 0, 1200, 824 }, 1200 },  // between the steps
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        // Goes through the editor's constrainer, which a plain setBounds would bypass. Asking for
        // 1200 x 824 keeps 1200, as 1200 x 744 / 1084 is about 823.6, within a pixel of the height
        // asked for.
        editor->setBoundsConstrained (c.asked);
        EXPECT_NEAR (editor->getWidth(), c.expectedWidth, 1);
        EXPECT_NEAR (editor->getHeight(), editor->getWidth() * 744.0 / 1084.0, 1.0);
        // One pixel of width is about 0.0009 of zoom, so the tolerance is roughly a single pixel.
        EXPECT_NEAR (editor->getZoom(), editor->getWidth() / 1084.0, 1.0e-3);
        EXPECT_GE (editor->getZoom(), 0.75f);
        EXPECT_LE (editor->getZoom(), 2.0f);
    }
}

TEST_F (EditorZoomTest, ShortcutsAndTheMenuStepThroughTheZooms)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
    // The rows form one sequence: each key press starts from the zoom the row before it left, the
    // first from 100 %. Reordering or removing a row changes what the later ones must expect.
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        float expected;
    } const cases[] = {
        { "Ctrl+=", juce::KeyPress ('=', ctrl, 0), 1.25f },
        { "Ctrl++ (with Shift)", juce::KeyPress ('+', ctrlShift, 0), 1.5f },
        { "Ctrl+= twice more", juce::KeyPress ('=', ctrl, 0), 1.75f },
        { "Ctrl+=", juce::KeyPress ('=', ctrl, 0), 2.0f },
        { "Ctrl+= at the top", juce::KeyPress ('=', ctrl, 0), 2.0f },
        { "Ctrl+-", juce::KeyPress ('-', ctrl, 0), 1.75f },
        { "Ctrl+0", juce::KeyPress ('0', ctrl, 0), 1.0f },
        { "Ctrl+-", juce::KeyPress ('-', ctrl, 0), 0.75f },
        { "Ctrl+- at the bottom", juce::KeyPress ('-', ctrl, 0), 0.75f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The key counts as handled even at the top and bottom, where the zoom stays as it is, so
        // it is not passed on to the host there.
        EXPECT_TRUE (editor->keyPressed (c.key));
        EXPECT_EQ (editor->getZoom(), c.expected);
    }

    // Without Ctrl the keys are not the editor's: the host gets them.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('=', {}, '=')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('0', juce::ModifierKeys::altModifier, 0)));

    // Between two steps (after a resize) the keys go to the neighbouring steps.
    editor->setBoundsConstrained ({ 0, 0, 1200, 824 });
    // The window stands at about 1.107 here. The next step up is 1.25, not 1.107 plus a quarter.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('=', ctrl, 0)));
    EXPECT_EQ (editor->getZoom(), 1.25f);

    // Built after the key press, because the tick must show the zoom at the time the menu is made.
    auto menu = editor->createContextMenu();
    auto* zoomItem = findItem (menu, "Zoom");
    ASSERT_NE (zoomItem, nullptr);
    ASSERT_NE (zoomItem->subMenu, nullptr);
    juce::StringArray texts, ticked;
    for (juce::PopupMenu::MenuItemIterator it (*zoomItem->subMenu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "75%", "100%", "125%", "150%", "175%", "200%" }));
    EXPECT_EQ (ticked, juce::StringArray ("125%"));

    auto* item150 = findItem (*zoomItem->subMenu, "150%");
    ASSERT_NE (item150, nullptr);
    // Runs the item's callback directly, as choosing it would, without showing a menu.
    item150->action();
    EXPECT_EQ (editor->getZoom(), 1.5f);
    EXPECT_EQ (editor->getWidth(), 1626);
}

TEST_F (EditorZoomTest, TheLastZoomIsKeptForTheNextWindowAndNotInTheHostState)
{
    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);

    editor->setZoom (1.5f);
    editor->timerCallback(); // a refresh tick keeps it, with the window still open
    // A fresh object reads the file, so this proves the zoom reached the disk while the window was
    // still open.
    EXPECT_EQ (ZoomPreference (zoomSettingsFile()).load(), 1.5f);

    editor->setBoundsConstrained ({ 0, 0, 1900, 1400 }); // a drag of the corner
    // The asked size does not have the design proportions (1900 / 1084 is about 1.75, 1400 / 744
    // about 1.88), so the outcome is read back instead of being predicted.
    const float dragged = editor->getZoom();
    const int draggedWidth = editor->getWidth();
    // Must come before the next line: assigning directly would build the new window first, and it
    // would read the file before the old one had saved on closing.
    editor.reset(); // closing keeps the last one

    editor = openEditor();
    EXPECT_EQ (editor->getZoom(), dragged);
    EXPECT_EQ (editor->getWidth(), draggedWidth);

    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    // The zoom belongs to the user's settings, so changing it must leave the state handed to the
    // host identical, byte for byte.
    EXPECT_EQ (stateAfter, stateBefore);

    // Written whole through a temporary file: nothing else is left in the folder.
    EXPECT_EQ (settingsFolder.folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // The count above skips hidden files, so a leftover whose name starts with a dot is looked for
    // separately.
    EXPECT_EQ (settingsFolder.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (EditorZoomTest, AMissingOrDamagedSettingsFileOpensAt100Percent)
{
    // The fixture's own window goes first, so that it cannot write to the settings file while the
    // cases use it.
    editor.reset();

    // Only the first row expects something other than 1.0, which proves that the file is read at
    // all. Numbers outside the range are rejected, not clamped: 5 opens at 1.0 and not at 2.0, and
    // 0.1 at 1.0 and not at 0.75.
    struct Case
    {
        const char* what;
        juce::String text;
        float expected;
    } const cases[] = {
        { "well-formed", R"(<KestrovaEditorSettings zoom="1.25"/>)", 1.25f },
        { "empty", "", 1.0f },
        { "not XML", "zoom=1.5", 1.0f },
        { "cut short", R"(<KestrovaEditorSettings zoom="1.5")", 1.0f },
        { "another document", R"(<Preset zoom="1.5"/>)", 1.0f },
        { "no zoom", R"(<KestrovaEditorSettings/>)", 1.0f },
        { "not a number", R"(<KestrovaEditorSettings zoom="large"/>)", 1.0f },
        { "not finite", R"(<KestrovaEditorSettings zoom="nan"/>)", 1.0f },
        { "overlong exponent", R"(<KestrovaEditorSettings zoom="1e9999999999"/>)", 1.0f },
        { "too large", R"(<KestrovaEditorSettings zoom="5"/>)", 1.0f },
        { "too small", R"(<KestrovaEditorSettings zoom="0.1"/>)", 1.0f },
        { "negative", R"(<KestrovaEditorSettings zoom="-1.5"/>)", 1.0f },
        { "deeply nested", juce::String::repeatedString ("<a>", 100000), 1.0f },
        { "binary", juce::String::charToString (0xfffe) + "\x01\x02\xff", 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.text);
        // Lives for one turn of the loop, so anything it saves on closing is overwritten by the
        // next case's text.
        auto window = openEditor();
        EXPECT_EQ (window->getZoom(), c.expected);
        EXPECT_EQ (window->getWidth(), juce::roundToInt (1084 * c.expected));
    }

    {
        SCOPED_TRACE ("a folder in the file's place");
        // The last case left a file here, and a directory cannot be created over it.
        zoomSettingsFile().deleteFile();
        zoomSettingsFile().createDirectory();
        auto window = openEditor();
        EXPECT_EQ (window->getZoom(), 1.0f);
        window->setZoom (1.5f);
        window.reset(); // writing over a folder either fails quietly or replaces an empty one
    }

    // Without a user folder nothing is kept.
    EXPECT_EQ (ZoomPreference::fileBeside ({}), juce::File());
    EXPECT_EQ (ZoomPreference ({}).load(), 1.0f);
    EXPECT_FALSE (ZoomPreference ({}).save (1.5f));
}

TEST_F (EditorZoomTest, AnIdleWindowRepaintsNothing)
{
    editor->setZoom (2.0f);
    editor->setVisible (true);
    // The check runs on its own thread and its answer could repaint the window, so it must be over
    // before counting starts.
    pumpUntil ([&] { return !editor->getUpdateChecker().isThreadRunning(); });
    pumpMessages (300); // the update check's answer and the first ticks settle

    // The editor owns the counter from here. Then five refresh ticks, thirty timeline ticks.
    auto& counter = ControlTestSupport::RepaintCounter::attachTo (*editor);
    pumpMessages (1000);
    EXPECT_EQ (counter.requests, 0);

    // The counter does see a change.
    setParameter (ParamIDs::feedback, 0.9f);
    pumpMessages (50);
    // Without this the zero above would also pass with a counter that never sees anything.
    EXPECT_GT (counter.requests, 0);
    // Removing the image destroys the counter, so the reference must not be used after this.
    editor->setCachedComponentImage (nullptr);
}
