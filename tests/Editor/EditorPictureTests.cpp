// The window as a producer sees it, at 100 %, 150 % and 200 %, held against pictures of the Linux
// build: a control that moves, a colour or a font that changes, shows here. The fonts are compiled
// in, so the Windows build draws the same window; the two systems only smooth the edges of glyphs a
// little differently, which the tolerance allows for and nothing else does. KESTROVA_RECORD_EDITOR_
// PICTURES=1 rewrites the pictures (only for an intended change of the window; on Linux).
#include "Editor/EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File pictureFile (int percent)
{
    return juce::File (__FILE__)
        .getParentDirectory()
        .getSiblingFile ("fixtures")
        .getChildFile ("editor")
        .getChildFile ("editor-" + juce::String (percent) + ".png");
}

// The share of pixels whose colour differs in any channel by more than a tenth of the range.
double shareOfDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    long different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y);
            const auto q = db.getPixelColour (x, y);
            const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int)u - (int)v) > 25; };
            different +=
                apart (p.getRed(), q.getRed()) || apart (p.getGreen(), q.getGreen()) || apart (p.getBlue(), q.getBlue())
                    ? 1
                    : 0;
        }
    return (double)different / ((double)a.getWidth() * (double)a.getHeight());
}
} // namespace

TEST (EditorPictures, TheWindowLooksAsOnLinuxAtEveryZoom)
{
    EditorTestSupport::EditorFixture fixture;
    auto editor = fixture.openEditor();
    const auto record = std::getenv ("KESTROVA_RECORD_EDITOR_PICTURES") != nullptr;

    for (const auto percent : { 100, 150, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        editor->setZoom ((float)percent / 100.0f);
        const auto picture =
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
        const auto file = pictureFile (percent);

        if (record)
        {
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            juce::PNGImageFormat png;
            ASSERT_TRUE (png.writeImageToStream (picture, out));
            continue;
        }

        const auto expected = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (expected.isValid()) << file.getFullPathName();
        ASSERT_EQ (picture.getBounds(), expected.getBounds());
        const auto share = shareOfDifferentPixels (picture, expected.convertedToFormat (juce::Image::RGB));
        RecordProperty ("differentPixels" + std::to_string (percent), std::to_string (share));
        printf ("editor at %d %%: %.3f %% of pixels differ from the Linux picture\n", percent, share * 100.0);
        EXPECT_LE (share, 0.005);
    }
    if (record)
        GTEST_SKIP() << "recorded the pictures in " << pictureFile (100).getParentDirectory().getFullPathName();
}
