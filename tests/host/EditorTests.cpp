// The host opens and closes the plug-in's window again and again while audio runs. Needs a display:
// ctest runs it under xvfb-run. JUCE's leak detector (active in debug builds) reports leaked objects
// when the plug-in binary unloads; ctest fails the run when such a report appears in its output.

#include "AudioLoop.h"
#include "HostState.h"
#include "HostedPlugin.h"
#include "PluginStateBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

// The editor may ask the web for a newer version. Tests stay on this machine: every web request of
// this process goes to a proxy on 127.0.0.1 that answers each connection by closing it, so the
// request fails at once, as it does without a network.
class ClosingLocalProxy
{
public:
    ClosingLocalProxy()
    {
        if (!listener.createListener (0, "127.0.0.1"))
            return;

        const auto address = "http://127.0.0.1:" + juce::String (listener.getBoundPort());
        for (const auto* name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            setenv (name, address.toRawUTF8(), 1);
        for (const auto* name : { "no_proxy", "NO_PROXY" })
            unsetenv (name);

        thread = std::thread (
            [this]
            {
                while (auto* connection = listener.waitForNextConnection())
                {
                    ++connections;
                    delete connection;
                }
            });
    }

    ~ClosingLocalProxy()
    {
        listener.close();
        if (thread.joinable())
            thread.join();
    }

    bool isListening() const { return listener.isConnected(); }
    std::atomic<int> connections{ 0 };

private:
    juce::StreamingSocket listener;
    std::thread thread;
};

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::optional<PluginStateBlock::Values> currentValues (const HostFormat& format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    if (const auto block = HostState::unwrap (format, state))
        return PluginStateBlock::read (*block);
    return std::nullopt;
}

class HostEditor : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostEditor, OpensAndClosesTwentyTimesWhileAudioRuns)
{
    ClosingLocalProxy proxy;
    ASSERT_TRUE (proxy.isListening());

    HostedPlugin plugin (GetParam());
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;
    ASSERT_TRUE (p.hasEditor());

    // Settings away from the defaults, so that an editor writing anything back would show.
    for (auto* parameter : pluginParameters (p))
        parameter->setValue (0.37f);
    processOneBlock (p);
    const auto before = currentValues (GetParam(), p);
    ASSERT_TRUE (before.has_value());

    p.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p.prepareToPlay (sampleRate, maxBlock);
    AudioLoop audio (p, sampleRate, maxBlock, 2);
    juce::Random noise (41);
    audio.fillInput = [&noise] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int k = 0; k < b.getNumSamples(); ++k)
                b.setSample (c, k, 0.5f * noise.nextFloat() - 0.25f);
    };
    audio.paceInRealTime = true;
    audio.start();

    constexpr int openings = 20;
    int shown = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < openings; ++i)
    {
        SCOPED_TRACE (testing::Message() << "opening " << i + 1);
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            juce::DocumentWindow window ("Kestrova", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            runMessageLoop (250);
            if (window.isOnDesktop() && editor->isShowing() && editor->getWidth() > 0 && editor->getHeight() > 0)
                ++shown;
            window.clearContentComponent();
        }
        editor.reset();
        runMessageLoop (50);
    }
    audio.stop();
    p.releaseResources();

    const auto after = currentValues (GetParam(), p);
    ASSERT_TRUE (after.has_value());
    EXPECT_EQ (after->parameters, before->parameters);
    EXPECT_EQ (after->taps, before->taps);
    EXPECT_EQ (shown, openings);
    EXPECT_EQ (audio.figures.nonFiniteSamples, 0);
    expectRealtimeSafe (audio.figures);

    std::cout << "[ figures  ] " << GetParam().name << ": " << openings << " openings (" << shown << " shown) in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s, "
              << proxy.connections.load() << " web requests kept local; " << describe (audio.figures, sampleRate)
              << "\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditor, ::testing::ValuesIn (hostFormats()), formatName);
