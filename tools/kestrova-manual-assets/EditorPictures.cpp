#include "EditorPictures.h"

#include "Core/ParameterIDs.h"
#include "Editor/EditorZoom.h"
#include "Editor/KestrovaAudioProcessorEditor.h"
#include "Plugin/KestrovaAudioProcessor.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

namespace
{
constexpr int headerHeight = 76;
constexpr float zooms[] = { 1.0f, 2.0f };

// The file names of the five panels, left to right.
constexpr const char* panelNames[] = { "delay", "tone", "character", "reverb", "output" };
constexpr int delayPanel = 0;
constexpr int characterPanel = 2;
constexpr int reverbPanel = 3;
constexpr int outputPanel = 4;

// New instances start from no MIDI map rather than one the user remembered.
const juce::File noRememberedMidiMap;

// A fresh folder under the system's temporary folder for the editor's templates and zoom
// preference, removed with everything in it afterwards: the user's own folders are never read.
class ScratchFolder
{
public:
    ScratchFolder() :
        folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("kestrova-manual-assets", ""))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

// A loopback address where nothing listens: the editor's update check is refused at once and
// nothing leaves the machine, so the "Update Available" link stays hidden.
juce::URL refusedVersionEndpoint()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/version.json");
}

juce::Rectangle<int> scaled (juce::Rectangle<int> designArea, float zoom)
{
    return { juce::roundToInt ((float)designArea.getX() * zoom), juce::roundToInt ((float)designArea.getY() * zoom),
             juce::roundToInt ((float)designArea.getWidth() * zoom),
             juce::roundToInt ((float)designArea.getHeight() * zoom) };
}

juce::String zoomSuffix (float zoom)
{
    return "-" + juce::String (juce::roundToInt (zoom * 100.0f));
}

juce::Image opaqueCopy (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage (area).convertedToFormat (juce::Image::RGB);
}

class PictureSession
{
public:
    PictureSession() = default;

    // An editor of a new processor, with the given parameters changed first (plain values).
    std::unique_ptr<KestrovaAudioProcessorEditor>
    openEditor (KestrovaAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> changes)
    {
        for (const auto& [id, value] : changes)
            if (auto* parameter = processor.getValueTreeState().getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        return std::make_unique<KestrovaAudioProcessorEditor> (processor, processor.getEditorContext(), presets,
                                                               versionEndpoint,
                                                               scratch.folder.getChildFile ("Editor.settings"));
    }

private:
    ScratchFolder scratch;
    juce::File presets{ scratch.folder.getChildFile ("Presets") };
    juce::URL versionEndpoint{ refusedVersionEndpoint() };
};

juce::Image snapshotAt (KestrovaAudioProcessorEditor& editor, float zoom)
{
    editor.setZoom (zoom);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace

std::vector<EditorPicture> renderEditorPictures()
{
    std::vector<EditorPicture> pictures;
    PictureSession session;

    {
        KestrovaAudioProcessor processor{ noRememberedMidiMap };
        auto editor = session.openEditor (processor, {});

        for (const auto zoom : zooms)
        {
            const auto window = snapshotAt (*editor, zoom);
            const auto suffix = zoomSuffix (zoom);

            pictures.push_back ({ "editor" + suffix, opaqueCopy (window, window.getBounds()) });
            pictures.push_back (
                { "header" + suffix,
                  opaqueCopy (window, scaled ({ 0, 0, EditorZoom::designWidth, headerHeight }, zoom)) });

            const auto& sections = editor->getSections();
            for (size_t i = 0; i < sections.size() && i < std::size (panelNames); ++i)
                pictures.push_back (
                    { juce::String (panelNames[i]) + suffix, opaqueCopy (window, scaled (sections[i].bounds, zoom)) });

            pictures.push_back (
                { "multi-tap" + suffix, opaqueCopy (window, scaled (editor->getTapEditor().getBounds(), zoom)) });
        }
    }

    {
        // The REVERB panel shows the controls of the selected engine; the Spring engine's get a
        // picture of their own.
        KestrovaAudioProcessor processor{ noRememberedMidiMap };
        auto editor = session.openEditor (processor, { { ParamIDs::reverbMode, 1.0f } });

        for (const auto zoom : zooms)
        {
            const auto window = snapshotAt (*editor, zoom);
            const auto& reverb = editor->getSections()[(size_t)reverbPanel].bounds;
            pictures.push_back ({ "reverb-spring" + zoomSuffix (zoom), opaqueCopy (window, scaled (reverb, zoom)) });
        }
    }

    {
        // Ducking under another track: the section on, DUCK up and KEY on, with a host feeding the
        // side chain (so no "no key" note).
        KestrovaAudioProcessor processor{ noRememberedMidiMap };
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, KestrovaAudioProcessor::keyBusIndex) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        auto editor = session.openEditor (
            processor,
            { { ParamIDs::characterOn, 1.0f }, { ParamIDs::duckAmount, 0.6f }, { ParamIDs::duckKey, 1.0f } });

        for (const auto zoom : zooms)
        {
            const auto window = snapshotAt (*editor, zoom);
            const auto& character = editor->getSections()[(size_t)characterPanel].bounds;
            pictures.push_back ({ "character-key" + zoomSuffix (zoom), opaqueCopy (window, scaled (character, zoom)) });
        }
    }

    {
        // Playing it live: the send turned down and THROW held.
        KestrovaAudioProcessor processor{ noRememberedMidiMap };
        auto editor = session.openEditor (processor, { { ParamIDs::echoSend, 0.0f }, { ParamIDs::throwOn, 1.0f } });

        for (const auto zoom : zooms)
        {
            const auto window = snapshotAt (*editor, zoom);
            const auto& output = editor->getSections()[(size_t)outputPanel].bounds;
            pictures.push_back ({ "output-throw" + zoomSuffix (zoom), opaqueCopy (window, scaled (output, zoom)) });
        }
    }

    {
        // MIDI learn: FEEDBACK outlined while it waits for a controller.
        KestrovaAudioProcessor processor{ noRememberedMidiMap };
        processor.getMidiLearn().startLearning (ParamIDs::feedback);
        auto editor = session.openEditor (processor, {});

        for (const auto zoom : zooms)
        {
            const auto window = snapshotAt (*editor, zoom);
            const auto& delay = editor->getSections()[(size_t)delayPanel].bounds;
            pictures.push_back ({ "midi-learn" + zoomSuffix (zoom), opaqueCopy (window, scaled (delay, zoom)) });
        }
    }

    return pictures;
}
