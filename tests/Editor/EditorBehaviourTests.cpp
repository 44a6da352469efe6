#include "Core/ParameterIDs.h"
#include "Core/TapValueIds.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/EditorTooltips.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#if JUCE_WINDOWS
#include <windows.h>

#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

using namespace EditorTestSupport;

namespace
{
// Counts the editor's layout passes; the constructor's own pass happens before this exists.
struct CountingEditor : KestrovaAudioProcessorEditor
{
    using KestrovaAudioProcessorEditor::KestrovaAudioProcessorEditor;

    void resized() override
    {
        ++layouts;
        KestrovaAudioProcessorEditor::resized();
    }

    int layouts = 0;
};

// The editor is a member while the processor comes from the EditorFixture base, so the processor
// exists before the editor opens and is still there when the editor closes. A test that wants
// another editor resets this one first.
struct EditorBehaviourTest : ::testing::Test, EditorFixture
{
    std::unique_ptr<KestrovaAudioProcessorEditor> editor = openEditor();

    // The components that stand for these parameters: a knob's slider and caption, a combo's box
    // and caption, a toggle's button, the filter selector with its caption.
    std::vector<juce::Component*> componentsOf (std::initializer_list<const char*> ids)
    {
        std::vector<juce::Component*> result;
        for (const auto* id : ids)
        {
            // Each lookup gives null for an ID of another kind, so they are tried in turn. The
            // filter selector has no lookup and is matched by the text of its ID. An ID that fits
            // nothing fails the test, so a mistyped one cannot quietly shorten the list.
            if (auto* knob = editor->findKnob (id))
                result.insert (result.end(), { &knob->slider, &knob->caption });
            else if (auto* combo = editor->findCombo (id))
                result.insert (result.end(), { &combo->box, &combo->caption });
            else if (auto* toggle = editor->findToggle (id))
                result.push_back (&toggle->button);
            else if (juce::String (id) == ParamIDs::filterType)
                result.insert (result.end(), { &editor->getFilterSelector(), &editor->getFilterLabel() });
            else
                ADD_FAILURE() << "no control for " << id;
        }
        return result;
    }

    // Sections count from 0: delay, tone, character, reverb, output. The delay time and division
    // controls are left out of section 0, because the delay time also fades with SYNC and has a
    // test of its own. Section 3 lists the controls of both reverb engines, although only one set
    // is visible at a time.
    std::vector<juce::Component*> sectionComponents (int section)
    {
        using namespace ParamIDs;
        switch (section)
        {
            case 0: return componentsOf ({ syncEnabled, feedback, pingPong, delayTimeMode, delayGlideMs });
            case 1: return componentsOf ({ filterType, toneHz, drive });
            case 2: return componentsOf ({ wowFlutterAmount, reverseEnabled, freeze, duckAmount });
            case 3:
                return componentsOf (
                    { reverbMode, reverbSize, reverbDamp, reverbMix, springCount, springTension, springMix });
            default: return componentsOf ({ dryWet, outputGainDb });
        }
    }
};

void expectActive (const std::vector<juce::Component*>& components, bool active)
{
    for (auto* c : components)
    {
        SCOPED_TRACE (c->getName() + " " + juce::String (typeid (*c).name()));
        EXPECT_EQ (c->isEnabled(), active);
        EXPECT_NEAR (c->getAlpha(), active ? 1.0f : 0.35f, 1.0f / 255.0f); // kept as a byte
    }
}

#if JUCE_WINDOWS
int countThreads()
{
    int n = 0;
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;

    THREADENTRY32 entry{};
    entry.dwSize = sizeof (entry);
    for (auto more = Thread32First (snapshot, &entry); more; more = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++n;
    CloseHandle (snapshot);
    return n;
}

// Windows' kernel handles stand for the open files, events and windows' resources.
int countOpenFiles()
{
    DWORD n = 0;
    return GetProcessHandleCount (GetCurrentProcess(), &n) ? static_cast<int> (n) : -1;
}
#else
int countEntries (const char* folder)
{
    int n = 0;
    if (auto* dir = opendir (folder))
    {
        while (readdir (dir) != nullptr)
            ++n;
        closedir (dir);
    }
    return n;
}

int countThreads()
{
    return countEntries ("/proc/self/task");
}

int countOpenFiles()
{
    return countEntries ("/proc/self/fd");
}
#endif
} // namespace

TEST_F (EditorBehaviourTest, ControlTableHasEveryRowInOrderWithItsSectionAndColumn)
{
    struct Case
    {
        ControlKind kind;
        const char* id;
        const char* caption;
        int section, column;
        ShowFor showFor;
    } const rows[] = {
        { ControlKind::toggle, ParamIDs::reverbMode, "Normal", 3, 0, ShowFor::always },
        { ControlKind::toggle, ParamIDs::syncEnabled, "SYNC", 0, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::delayTimeMs, "DELAY TIME", 0, 0, ShowFor::always },
        { ControlKind::divisionKnob, ParamIDs::noteDivision, "DIVISION", 0, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::feedback, "FEEDBACK", 0, 1, ShowFor::always },
        { ControlKind::toggle, ParamIDs::pingPong, "PING PONG", 0, 1, ShowFor::always },
        { ControlKind::combo, ParamIDs::delayTimeMode, "MODE", 0, 1, ShowFor::always },
        { ControlKind::knob, ParamIDs::delayGlideMs, "GLIDE", 0, 1, ShowFor::always },
        { ControlKind::filterSelector, ParamIDs::filterType, "FILTER", 1, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::toneHz, "TONE", 1, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::drive, "DRIVE", 1, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::wowFlutterAmount, "WOW/FLUTTER", 2, 0, ShowFor::always },
        { ControlKind::toggle, ParamIDs::reverseEnabled, "REVERSE", 2, 0, ShowFor::always },
        { ControlKind::toggle, ParamIDs::freeze, "FREEZE", 2, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::duckAmount, "DUCK", 2, 0, ShowFor::always },
        { ControlKind::toggle, ParamIDs::duckKey, "KEY", 2, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::reverbSize, "SIZE", 3, 0, ShowFor::normalEngine },
        { ControlKind::knob, ParamIDs::reverbDamp, "DAMPING", 3, 0, ShowFor::normalEngine },
        { ControlKind::knob, ParamIDs::reverbMix, "MIX", 3, 0, ShowFor::normalEngine },
        { ControlKind::combo, ParamIDs::springCount, "SPRINGS", 3, 0, ShowFor::springEngine },
        { ControlKind::knob, ParamIDs::springTension, "TENSION", 3, 0, ShowFor::springEngine },
        { ControlKind::knob, ParamIDs::springMix, "MIX", 3, 0, ShowFor::springEngine },
        { ControlKind::knob, ParamIDs::dryWet, "DRY/WET", 4, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::outputGainDb, "OUTPUT", 4, 0, ShowFor::always },
        { ControlKind::knob, ParamIDs::echoSend, "SEND", 4, 0, ShowFor::always },
        { ControlKind::throwButton, ParamIDs::throwOn, "THROW", 4, 0, ShowFor::always },
    };

    const auto& entries = editor->getLayoutEntries();
    ASSERT_EQ (entries.size(), std::size (rows));
    std::map<ControlKind, int> created; // records of each kind so far: the entry's index
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (entries[i].kind, row.kind);
        EXPECT_EQ (entries[i].section, row.section);
        EXPECT_EQ (entries[i].column, row.column);
        EXPECT_EQ (entries[i].showFor, row.showFor);
        const bool listed =
            row.kind == ControlKind::knob || row.kind == ControlKind::combo || row.kind == ControlKind::toggle;
        EXPECT_EQ (entries[i].index, listed ? created[row.kind]++ : 0);

        switch (row.kind)
        {
            case ControlKind::knob:
                ASSERT_NE (editor->findKnob (row.id), nullptr);
                EXPECT_EQ (editor->findKnob (row.id)->caption.getText(), row.caption);
                break;
            case ControlKind::combo:
                ASSERT_NE (editor->findCombo (row.id), nullptr);
                EXPECT_EQ (editor->findCombo (row.id)->caption.getText(), row.caption);
                break;
            case ControlKind::toggle:
                ASSERT_NE (editor->findToggle (row.id), nullptr);
                EXPECT_EQ (editor->findToggle (row.id)->button.getButtonText(), row.caption);
                break;
            case ControlKind::divisionKnob: EXPECT_EQ (editor->getDivisionLabel().getText(), row.caption); break;
            case ControlKind::filterSelector: EXPECT_EQ (editor->getFilterLabel().getText(), row.caption); break;
            case ControlKind::throwButton: EXPECT_EQ (editor->getThrowButton().getButtonText(), row.caption); break;
        }
    }

    // Combos list their parameter's choices from item ID 1.
    EXPECT_EQ (editor->findCombo (ParamIDs::delayTimeMode)->box.getItemText (0), "Repitch");
    EXPECT_EQ (editor->findCombo (ParamIDs::delayTimeMode)->box.getItemId (0), 1);
}

TEST_F (EditorBehaviourTest, ControlsFollowTheirParametersBothWays)
{
    // No tick or pumping is needed in this test: on the message thread a parameter change reaches
    // the attached control before the call returns.
    setParameter (ParamIDs::feedback, 0.9f);
    EXPECT_NEAR (editor->findKnob (ParamIDs::feedback)->slider.getValue(), 0.9, 1e-6);

    // The synchronous notification makes the attachment pass the value on before setValue returns,
    // so the parameter can be read in the next line.
    editor->findKnob (ParamIDs::dryWet)->slider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (processor.getValueTreeState().getRawParameterValue (ParamIDs::dryWet)->load(), 0.8f, 1e-6f);

    // Item IDs start at 1, as a combo box uses 0 for "nothing selected"; ID 3 is therefore choice
    // index 2.
    editor->findCombo (ParamIDs::delayTimeMode)->box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::delayTimeMode)->load(), 2.0f);

    editor->findToggle (ParamIDs::pingPong)->button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::pingPong)->load(), 1.0f);

    setParameter (ParamIDs::toneOn, 0.0f);
    EXPECT_FALSE (dynamic_cast<juce::Button*> (editor->getSections()[1].sectionSwitch)->getToggleState());
}

TEST_F (EditorBehaviourTest, SectionSwitchesFadeTheirSectionAndNothingElse)
{
    struct Case
    {
        const char* parameter;
        int section;
    } const cases[] = { { ParamIDs::toneOn, 1 }, { ParamIDs::characterOn, 2 }, { ParamIDs::reverbOn, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // All three switches go on first, so that the section under test is the only one switched
        // off.
        for (const auto& other : cases)
            setParameter (other.parameter, 1.0f);
        setParameter (ParamIDs::syncEnabled, 0.0f);
        editor->timerCallback();

        // Taken while the switch is still on and compared after it is on again, so a fade that
        // wrote to any captured setting would show up as a difference.
        const auto before = captureSettings();
        setParameter (c.parameter, 0.0f);
        editor->timerCallback();

        expectActive (sectionComponents (c.section), false);
        // Section numbers run from 0 to 4; the delay and output sections have no switch in the
        // table above and must stay active in each case.
        for (int other = 0; other < 5; ++other)
            if (other != c.section)
                expectActive (sectionComponents (other), true);

        // The switch itself stays usable; the settings are untouched.
        auto* sectionSwitch = editor->getSections()[(size_t)c.section].sectionSwitch;
        EXPECT_TRUE (sectionSwitch->isEnabled());
        EXPECT_FLOAT_EQ (sectionSwitch->getAlpha(), 1.0f);

        setParameter (c.parameter, 1.0f);
        editor->timerCallback();
        expectActive (sectionComponents (c.section), true);
        EXPECT_EQ (captureSettings(), before);
    }

    // REVERB fades all six engine controls, the hidden ones too, and the engine toggle.
    setParameter (ParamIDs::reverbOn, 0.0f);
    editor->timerCallback();
    expectActive (sectionComponents (3), false);
}

// "no key" shows while KEY is on and the host feeds no key, and fades with CHARACTER.
TEST_F (EditorBehaviourTest, TheNoKeyNoteShowsWhileKeyListensToAKeyNotFed)
{
    auto& note = editor->getNoKeyNote();
    setParameter (ParamIDs::characterOn, 1.0f);
    editor->timerCallback();
    EXPECT_FALSE (note.isVisible()) << "Input";

    setParameter (ParamIDs::duckKey, 1.0f);
    EXPECT_TRUE (note.isVisible()) << "at once, before the next refresh";
    EXPECT_EQ (note.getText(), "no key");
    EXPECT_FLOAT_EQ (note.getAlpha(), 1.0f);

    setParameter (ParamIDs::characterOn, 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (note.isVisible());
    EXPECT_LT (note.getAlpha(), 1.0f);
    EXPECT_LT (editor->findToggle (ParamIDs::duckKey)->button.getAlpha(), 1.0f);

    // The host turns the side chain on, then off again.
    for (const auto& key :
         { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() })
    {
        SCOPED_TRACE (key.getDescription());
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 1) = key;
        ASSERT_TRUE (processor.setBusesLayout (layout));
        editor->timerCallback();
        EXPECT_EQ (note.isVisible(), key.isDisabled());
    }

    setParameter (ParamIDs::duckKey, 0.0f);
    EXPECT_FALSE (note.isVisible());
}

TEST_F (EditorBehaviourTest, SyncFadesDelayTimeButNotTheDivisionKnob)
{
    auto* delayTime = editor->findKnob (ParamIDs::delayTimeMs);
    // Goes through on, off and on again, so both directions of the change are seen whatever state
    // the editor opened in.
    for (const bool sync : { true, false, true })
    {
        SCOPED_TRACE (sync ? "sync on" : "sync off");
        setParameter (ParamIDs::syncEnabled, sync ? 1.0f : 0.0f);
        editor->timerCallback();
        // The delay time is active only with sync off, while the division knob stays active either
        // way.
        expectActive ({ &delayTime->slider, &delayTime->caption }, !sync);
        expectActive ({ &editor->getDivisionKnob(), &editor->getDivisionLabel() }, true);
    }
}

TEST_F (EditorBehaviourTest, EngineToggleRelaysOutOncePerChangeWhateverChangedIt)
{
    // Closes the fixture's editor, so that the counting one is alone on the processor.
    editor.reset();
    CountingEditor counting (processor, processor.getEditorContext(), presetFolder.folder, server.versionUrl(),
                             zoomSettingsFile());
    auto& engine = counting.findToggle (ParamIDs::reverbMode)->button;

    // Three ticks rather than one: a layout repeated on each tick would raise the count by three
    // and not by one.
    const auto ticks = [&counting]
    {
        for (int tick = 0; tick < 3; ++tick)
            counting.timerCallback();
    };

    // A click re-lays out at once; the following ticks have nothing left to do.
    engine.triggerClick();
    // triggerClick only posts the click, so the queue has to run before the layout can happen.
    ASSERT_TRUE (pumpUntil ([&] { return counting.layouts > 0; }));
    ticks();
    EXPECT_EQ (counting.layouts, 1);
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (ParamIDs::reverbMode)->load(), 1.0f);
    EXPECT_EQ (engine.getButtonText(), "Spring");

    // Automation on the message thread, then from another thread (delivered asynchronously).
    setParameter (ParamIDs::reverbMode, 0.0f);
    ticks();
    // Each change in this test adds exactly one to the count, whether the switch's own
    // notification or the timer noticed it first.
    EXPECT_EQ (counting.layouts, 2);
    EXPECT_EQ (engine.getButtonText(), "Normal");
    EXPECT_TRUE (counting.findKnob (ParamIDs::reverbSize)->slider.isVisible());

    std::thread ([this] { setParameter (ParamIDs::reverbMode, 1.0f); }).join();
    // After the join the parameter holds its new value, but the button hears of it through a
    // message to this thread, which needs the queue to run.
    pumpMessages (30);
    ticks();
    EXPECT_EQ (counting.layouts, 3);
    EXPECT_TRUE (counting.findCombo (ParamIDs::springCount)->box.isVisible());

    // A host state restored on the host's own thread, selecting Normal.
    juce::MemoryBlock normalState;
    {
        // A new processor serves as the source of a state with every setting at its default, the
        // Normal engine among them. It can go once its state has been copied into the block.
        KestrovaAudioProcessor other;
        other.getStateInformation (normalState);
    }
    // The join ends the restore before the test goes on, so the block and the processor are not
    // used by two threads at once.
    std::thread ([&] { processor.setStateInformation (normalState.getData(), (int)normalState.getSize()); }).join();
    pumpMessages (30);
    ticks();
    EXPECT_EQ (counting.layouts, 4);
    EXPECT_FALSE (counting.findCombo (ParamIDs::springCount)->box.isVisible());

    // A state change that reaches the switch without a click notification is left to the timer.
    engine.setToggleState (true, juce::dontSendNotification);
    // Still 4: the silent change has not caused a layout by itself, and no tick has run since.
    EXPECT_EQ (counting.layouts, 4);
    ticks();
    EXPECT_EQ (counting.layouts, 5);
    EXPECT_EQ (engine.getButtonText(), "Spring");

    // Unrelated changes never re-lay out.
    setParameter (ParamIDs::feedback, 0.3f);
    // Switching the reverb off fades its controls but moves none of them, so it asks for no
    // layout.
    setParameter (ParamIDs::reverbOn, 0.0f);
    ticks();
    EXPECT_EQ (counting.layouts, 5);
}

TEST_F (EditorBehaviourTest, SaveButtonFollowsWhetherTheSettingsDifferFromThePreset)
{
    // A new processor holds "Default".
    EXPECT_EQ (editor->getPresetBarState().currentPresetName, "Default");
    EXPECT_FALSE (editor->getSaveButton().isVisible());

    // Read from the processor rather than written as a number, so the test holds if the default
    // changes.
    const auto feedback = processor.getValueTreeState().getRawParameterValue (ParamIDs::feedback)->load();
    setParameter (ParamIDs::feedback, 1.2f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getSaveButton().isVisible());
    EXPECT_EQ (editor->getPresetCombo().getText(), "Default"); // the name stays

    setParameter (ParamIDs::feedback, feedback);
    // Going back to the old value hides the button again: it depends on a comparison with the
    // preset, not on whether anything was touched.
    editor->timerCallback();
    EXPECT_FALSE (editor->getSaveButton().isVisible());

    // A tap moved in the tap set counts too.
    processor.setTapValue (TapValueIds::make (1, TapValueIds::Field::timeMs), 999.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getSaveButton().isVisible());
    // Tap names count from 1 and the tap editor's views from 0, so tap 1 is view 0.
    EXPECT_FLOAT_EQ (editor->getTapEditor().getTapView (0).timeMs, 999.0f);
}

TEST_F (EditorBehaviourTest, TooltipsSitOnTheComponentsTheyDescribe)
{
    namespace T = EditorTooltips;
    struct Case
    {
        const char* what;
        juce::SettableTooltipClient* client;
        juce::String expected;
    } const cases[] = {
        { "DELAY title", &editor->getSectionTitleTip (0), T::sectionTitles[0] },
        { "OUTPUT title", &editor->getSectionTitleTip (4), T::sectionTitles[4] },
        { "multi-tap title", &editor->getMultiTapTitleTip(), T::multiTapTitle },
        { "TONE switch", dynamic_cast<juce::Button*> (editor->getSections()[1].sectionSwitch), T::toneSwitch },
        { "REVERB switch", dynamic_cast<juce::Button*> (editor->getSections()[3].sectionSwitch), T::reverbSwitch },
        { "DELAY TIME knob", &editor->findKnob (ParamIDs::delayTimeMs)->slider, T::delayTimeMs },
        { "DIVISION knob", &editor->getDivisionKnob(), T::noteDivision },
        { "FILTER selector", &editor->getFilterSelector(), T::filterType },
        { "SPRINGS box", &editor->findCombo (ParamIDs::springCount)->box, T::springCount },
        { "TENSION knob", &editor->findKnob (ParamIDs::springTension)->slider,
          "Spring tightness: higher is a shorter, higher-pitched \"boing\"; lower is a longer, looser one." },
        { "GLIDE knob", &editor->findKnob (ParamIDs::delayGlideMs)->slider, T::delayGlideMs },
        { "SEND knob", &editor->findKnob (ParamIDs::echoSend)->slider, T::echoSend },
        { "THROW button", &editor->getThrowButton(), T::throwOn },
        { "engine toggle", &editor->findToggle (ParamIDs::reverbMode)->button, T::reverbMode },
        { "preset combo", &editor->getPresetCombo(), "Load a factory or saved template." },
        { "Save", &editor->getSaveButton(), T::saveButton },
        { "previous", &editor->getPrevPresetButton(), T::prevPresetButton },
        { "next", &editor->getNextPresetButton(), T::nextPresetButton },
        { "update link", &editor->getUpdateLink(), "A newer version is available -- click to open the download page." },
        { "version link", &editor->getVersionLink(), editor->getVersionLink().getURL().toString (false) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.client, nullptr);
        EXPECT_EQ (c.client->getTooltip(), c.expected);
    }

    // Captions carry no tooltip of their own.
    EXPECT_TRUE (editor->findKnob (ParamIDs::delayTimeMs)->caption.getTooltip().isEmpty());

    // The header texts.
    EXPECT_EQ (editor->getVersionLink().getButtonText(), juce::String ("v") + JucePlugin_VersionString);
    EXPECT_EQ (editor->getUpdateLink().getButtonText(), "Update Available");
    EXPECT_FALSE (editor->getUpdateLink().isVisible());
    EXPECT_TRUE (editor->getVersionLink().getURL().toString (false).startsWith ("https://"));
}

TEST_F (EditorBehaviourTest, OpeningAndClosingTwentyTimesLeavesNothingBehindAndChangesNothing)
{
    editor.reset();
    pumpMessages (50);

    // Settings away from every default, so an editor writing back what it shows would be caught.
    setParameter (ParamIDs::delayTimeMs, 123.4f);
    setParameter (ParamIDs::noteDivision, 5.0f);
    setParameter (ParamIDs::reverbMode, 1.0f);
    setParameter (ParamIDs::springCount, 2.0f);
    setParameter (ParamIDs::filterType, 3.0f);
    setParameter (ParamIDs::outputGainDb, -7.3f);
    processor.setTapValue (TapValueIds::make (8, TapValueIds::Field::enabled), 1.0f);
    processor.setTapValue (TapValueIds::make (8, TapValueIds::Field::pan), -0.77f);

    const auto settings = captureSettings();
    const int threads = countThreads();
    const int files = countOpenFiles();
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    for (int i = 0; i < 20; ++i)
    {
        auto opened = openEditor();
        opened->timerCallback();
        pumpMessages (5);
        opened.reset();
    }
    pumpMessages (100);

    EXPECT_EQ (captureSettings(), settings);
    EXPECT_EQ (countThreads(), threads);
    EXPECT_EQ (countOpenFiles(), files);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    EXPECT_TRUE (presetFolder.folder.findChildFiles (juce::File::findFiles, false).isEmpty());
}
