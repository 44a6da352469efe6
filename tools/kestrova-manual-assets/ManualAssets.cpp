/*
 * Generates the manual's files in memory and writes them below the folder named on the command
 * line. runManualAssetsTool checks the arguments and creates the folder before makeManualAssets
 * starts the rendering, so a bad path is reported early. The first file that can't be written ends
 * the run, and those already written stay. It must be called on the message thread, as
 * renderEditorPictures requires.
 */
#include "ManualAssets.h"

#include "EditorPictures.h"
#include "PresetList.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
constexpr int ok = 0;
constexpr int failed = 1;
constexpr int usageError = 2;

const char* const usage = "usage: kestrova-manual-assets OUTPUT_FOLDER\n"
                          "\n"
                          "Renders the editor's pictures into OUTPUT_FOLDER/images (PNG, at 100 % and 200 % zoom)\n"
                          "and writes the factory preset list to OUTPUT_FOLDER/presets.md. The manual's copies live\n"
                          "in docs/ of the source tree.\n";

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Writes a temporary file first and then puts it in the target's place, so a failed write leaves
// an existing target as it was. Creating the parent folder here is what makes "images".
bool writeAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    // The inner scope closes the stream before the replacement, since Windows won't normally move
    // a file that is still open.
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk() || !stream.write (bytes.getData(), bytes.getSize()))
            return false;
        // Buffered bytes may only reach the disk here, so the status is read after the flush to
        // catch a late error such as a full disk.
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

std::vector<ManualAsset> makeManualAssets()
{
    std::vector<ManualAsset> assets;

    const auto presetList = makePresetListMarkdown().toStdString();
    assets.push_back ({ "presets.md", juce::MemoryBlock (presetList.data(), presetList.size()) });

    for (const auto& picture : renderEditorPictures())
        assets.push_back ({ "images/" + picture.name + ".png", encodePng (picture.image) });

    return assets;
}

int runManualAssetsTool (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    // Comes before the other checks, so help is shown even alongside wrong arguments.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        out << usage;
        return ok;
    }

    const auto fail = [&err] (const juce::String& message, int code)
    {
        err << "kestrova-manual-assets: " << message << "\n";
        if (code == usageError)
            err << usage;
        return code;
    };

    if (args.isEmpty())
        return fail ("missing the output folder", usageError);
    if (args.size() > 1)
        return fail ("expected one output folder, got " + juce::String (args.size()) + " arguments", usageError);
    if (args[0].trim().isEmpty())
        return fail ("the output folder is empty", usageError);
    // A folder whose name starts with a dash can still be given as "./-name".
    if (args[0].startsWithChar ('-'))
        return fail ("unknown option \"" + args[0] + "\"", usageError);

    // A relative path is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (folder.existsAsFile())
        return fail ("\"" + folder.getFullPathName() + "\" is a file, not a folder", usageError);
    if (folder.createDirectory().failed())
        return fail ("cannot create the folder \"" + folder.getFullPathName() + "\"", failed);

    const auto assets = makeManualAssets();
    for (const auto& asset : assets)
    {
        const auto target = folder.getChildFile (asset.relativePath);
        if (!writeAtomically (target, asset.bytes))
            return fail ("cannot write \"" + target.getFullPathName() + "\"", failed);
        out << target.getFullPathName() << "\n";
    }
    out << "wrote " << assets.size() << " files into " << folder.getFullPathName() << "\n";
    return ok;
}
