#include "ManualAssets.h"
#include "ToolRun.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace
{
const juce::File docs{ KESTROVA_DOCS_DIR };

// What to run when the committed copies are out of date.
std::string regenerateHint()
{
    return "\nThe committed manual assets in docs/ are out of date. Regenerate them with\n    " +
           std::string (KESTROVA_MANUAL_UPDATE_COMMAND) + "\nthen look at the pictures and commit docs/.";
}

ToolRun runTool (const juce::StringArray& args)
{
    return runToolEntryPoint (runManualAssetsTool, args);
}

struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File folder{ juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("kestrova-manual-assets-test", "") };
};

// True when two PNG files hold the same picture: the same bytes, or (should the encoder's output
// ever change while the pixels do not) the same size and exactly the same pixels when decoded.
bool samePicture (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock bytesA, bytesB;
    if (!a.loadFileAsData (bytesA) || !b.loadFileAsData (bytesB))
        return false;
    if (bytesA == bytesB)
        return true;

    const auto imageA = juce::ImageFileFormat::loadFrom (bytesA.getData(), bytesA.getSize());
    const auto imageB = juce::ImageFileFormat::loadFrom (bytesB.getData(), bytesB.getSize());
    if (!imageA.isValid() || imageA.getBounds() != imageB.getBounds())
        return false;

    for (int y = 0; y < imageA.getHeight(); ++y)
        for (int x = 0; x < imageA.getWidth(); ++x)
            if (imageA.getPixelAt (x, y).getARGB() != imageB.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock bytesA, bytesB;
    return a.loadFileAsData (bytesA) && b.loadFileAsData (bytesB) && bytesA == bytesB;
}

// Where two texts part, to point at the change without printing whole files.
std::string firstDifference (const juce::File& generated, const juce::File& committed)
{
    juce::StringArray a, b;
    a.addLines (generated.loadFileAsString());
    b.addLines (committed.loadFileAsString());
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return ("from line " + juce::String (i + 1) + ":\n  generated: " + a[i] + "\n  committed: " + b[i])
                .toStdString();
    return "in its line ends";
}

std::set<juce::String> pictureNamesIn (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
        names.insert (file.getFileName());
    return names;
}
} // namespace

// The pictures and the preset list in docs/ are what the generator makes from the current code:
// the editor as it looks and the factory table as it is. A change to either must come with
// regenerated copies.
TEST (ManualAssets, CommittedCopiesMatchWhatTheGeneratorMakes)
{
    TempFolder output;
    const auto run = runTool ({ output.folder.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto generated = output.folder.findChildFiles (juce::File::findFiles, true);
    ASSERT_GT (generated.size(), 10);

    for (const auto& file : generated)
    {
        const auto relative = file.getRelativePathFrom (output.folder);
        SCOPED_TRACE (relative.toStdString());
        const auto committed = docs.getChildFile (relative);
        ASSERT_TRUE (committed.existsAsFile()) << "docs/" << relative << " is missing." << regenerateHint();

        if (file.hasFileExtension ("png"))
            EXPECT_TRUE (samePicture (file, committed)) << "docs/" << relative << " differs." << regenerateHint();
        else
            EXPECT_TRUE (sameBytes (file, committed))
                << "docs/" << relative << " differs, " << firstDifference (file, committed) << regenerateHint();
    }

    // A picture the generator no longer makes is a stale copy.
    for (const auto& name : pictureNamesIn (docs.getChildFile ("images")))
        EXPECT_TRUE (output.folder.getChildFile ("images").getChildFile (name).existsAsFile())
            << "docs/images/" << name << " is no longer generated; remove it." << regenerateHint();
}

// Every picture, page and heading the manual links to is there, and every generated picture is
// shown by it.
TEST (ManualAssets, TheManualLinksOnlyWhatExistsAndShowsEveryPicture)
{
    const auto manual = docs.getChildFile ("manual.md").loadFileAsString();
    ASSERT_TRUE (manual.isNotEmpty()) << "docs/manual.md is missing";

    // The anchors a code host gives the headings: lower case, punctuation dropped, spaces as
    // hyphens.
    std::set<juce::String> anchors;
    juce::StringArray lines;
    lines.addLines (manual);
    for (const auto& line : lines)
    {
        if (!line.startsWithChar ('#'))
            continue;
        juce::String anchor;
        for (const auto c : line.trimCharactersAtStart ("#").trim().toLowerCase())
            if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
                anchor << juce::String::charToString (c);
            else if (c == ' ')
                anchor << "-";
        anchors.insert (anchor);
    }

    std::set<juce::String> linked;
    for (int start = manual.indexOf ("]("); start >= 0; start = manual.indexOf (start + 2, "]("))
    {
        const auto end = manual.indexOfChar (start + 2, ')');
        ASSERT_GT (end, start);
        const auto link = manual.substring (start + 2, end).trim();
        if (link.contains ("://") || link.startsWith ("mailto:"))
            continue;
        if (link.startsWithChar ('#'))
            EXPECT_EQ (anchors.count (link.substring (1)), 1u)
                << "docs/manual.md links to " << link << ", which is no heading of it";
        else
            linked.insert (link.upToFirstOccurrenceOf ("#", false, false));
    }
    ASSERT_FALSE (linked.empty());

    for (const auto& target : linked)
        EXPECT_TRUE (docs.getChildFile (target).exists())
            << "docs/manual.md links to " << target << ", which does not exist";

    for (const auto& name : pictureNamesIn (docs.getChildFile ("images")))
        EXPECT_EQ (linked.count ("images/" + name), 1u) << "docs/manual.md does not show images/" << name;
}

// The version is written once, in CMakeLists.txt; every version the manual names (the header's
// "v…", the package file names) is that one.
TEST (ManualAssets, TheManualNamesTheProductsVersion)
{
    const auto manual = docs.getChildFile ("manual.md").loadFileAsString().toStdString();
    const std::regex dottedVersion{ R"([0-9]+\.[0-9]+\.[0-9]+)" };

    int named = 0;
    for (std::sregex_iterator it (manual.begin(), manual.end(), dottedVersion), end; it != end; ++it, ++named)
        EXPECT_EQ (it->str(), JucePlugin_VersionString) << "docs/manual.md names version " << it->str();
    EXPECT_GT (named, 0) << "docs/manual.md names no version";
}

TEST (ManualAssets, BadArgumentsGiveAnErrorAndANonZeroExit)
{
    TempFolder scratch;
    const auto aFile = scratch.folder.getChildFile ("not-a-folder.txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    struct Case
    {
        juce::StringArray args;
        const char* error;
    };
    const Case cases[] = {
        { {}, "missing the output folder" },
        { { scratch.folder.getFullPathName(), "another" }, "expected one output folder" },
        { { "--frobnicate" }, "unknown option" },
        { { "  " }, "the output folder is empty" },
        { { aFile.getFullPathName() }, "is a file, not a folder" },
        { { aFile.getChildFile ("below").getFullPathName() }, "cannot create the folder" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto run = runTool (c.args);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.err.find (c.error), std::string::npos) << run.err;
        EXPECT_TRUE (run.out.empty());
    }

    // Nothing was written beside the file.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
