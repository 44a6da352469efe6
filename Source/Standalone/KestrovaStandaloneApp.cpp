// The standalone application: the framework's standalone window with the app's own tempo in its
// title bar, next to the "Options" button. Built into the standalone target only (the framework's
// default application is switched off for it), so the plug-in in a host is unchanged.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The framework's standalone window is written to be included with the framework's names in scope.
using namespace juce;

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "Standalone/StandaloneTempo.h"
#include "Standalone/StandaloneTempoBar.h"

namespace
{
// The bar's place in the title bar: right of the framework's "Options" button (8 + 60 px).
constexpr int tempoBarX = 76;
constexpr int tempoBarWidth = 130;

class KestrovaStandaloneWindow : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    KestrovaStandaloneWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings) :
        juce::StandaloneFilterWindow (title, background, settings, false), tempoBar (tempo)
    {
        if (auto* props = getPluginHolder()->settings.get())
            tempo.restoreFrom (*props);
        tempoBar.refresh();
        tempoBar.onTempoChanged = [this]
        {
            if (auto* props = getPluginHolder()->settings.get())
                tempo.saveTo (*props);
        };

        juce::Component::addAndMakeVisible (tempoBar);
        attachTempo();

        // "Reset to default state" replaces the processor; the new one gets the tempo as well.
        startTimer (250);
        resized();
    }

    ~KestrovaStandaloneWindow() override
    {
        stopTimer();

        // The play head dies with this window, before the framework's part of it deletes the processor.
        if (auto* processor = getPluginHolder()->processor.get())
        {
            const juce::ScopedLock lock (processor->getCallbackLock());
            if (processor->getPlayHead() == &tempo)
                processor->setPlayHead (nullptr);
        }
    }

    void resized() override
    {
        juce::StandaloneFilterWindow::resized();
        const auto height = juce::jmax (0, getTitleBarHeight() - 8);
        tempoBar.setBounds (tempoBarX, 6, tempoBarWidth, height);
    }

private:
    void timerCallback() override { attachTempo(); }

    void attachTempo()
    {
        if (auto* processor = getPluginHolder()->processor.get())
        {
            // Under the callback lock, so a block never sees the play head change halfway.
            const juce::ScopedLock lock (processor->getCallbackLock());
            if (processor->getPlayHead() != &tempo)
                processor->setPlayHead (&tempo);
        }
    }

    StandaloneTempo tempo;
    StandaloneTempoBar tempoBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaStandaloneWindow)
};

// The framework's standalone application, making the window above.
class KestrovaStandaloneApp : public juce::JUCEApplication
{
public:
    KestrovaStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<KestrovaStandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
            quit();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<KestrovaStandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new KestrovaStandaloneApp();
}
