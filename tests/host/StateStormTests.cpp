// Sessions saved and restored while the transport runs: the host's state calls come from its
// message thread (the framework's hosting insists on it), a third thread beside the audio thread and
// the automation thread. Good states and damaged ones alternate with saves; afterwards a known
// state must come back exactly.

#include "AudioLoop.h"
#include "HostState.h"
#include "HostedPlugin.h"
#include "ParameterAutomation.h"
#include "PluginStateBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 256;

// Good states as the plug-in itself writes them: parameters set to random values through the host,
// then a random tap set within the ranges the program keeps to.
std::vector<juce::MemoryBlock> makeGoodBlocks (const HostFormat& format, int count, juce::Random& random)
{
    HostedPlugin donor (format);
    std::vector<juce::MemoryBlock> blocks;
    if (donor.instance == nullptr)
        return blocks;

    const auto parameters = pluginParameters (*donor.instance);
    for (int i = 0; i < count; ++i)
    {
        for (auto* p : parameters)
            p->setValue (random.nextFloat());
        processOneBlock (*donor.instance);

        juce::MemoryBlock state;
        donor.instance->getStateInformation (state);
        if (const auto block = HostState::unwrap (format, state))
            blocks.push_back (PluginStateBlock::withRandomTaps (*block, random));
    }
    return blocks;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

std::optional<PluginStateBlock::Values> valuesIn (const HostFormat& format, const juce::MemoryBlock& hostState)
{
    if (const auto block = HostState::unwrap (format, hostState))
        return PluginStateBlock::read (*block);
    return std::nullopt;
}

// Every parameter, and the 32 tap values in their order. The framework's tree keeps what it is
// given: elements a damaged state brought along remain beside them (a restore ignores IDs it does not
// know), and a parameter whose element came without a value keeps none until the parameter moves
// (it was set to its default, which is also what a restore makes of a missing value).
bool holdsEveryValue (const PluginStateBlock::Values& values, const PluginStateBlock::Values& reference)
{
    for (const auto& [id, unused] : reference.parameters)
    {
        const auto found = std::find_if (values.parameters.begin(), values.parameters.end(),
                                         [&id = id] (const auto& entry) { return entry.first == id; });
        if (found == values.parameters.end() || !std::isfinite (found->second.getDoubleValue()))
            return false;
    }
    if (values.taps.size() != reference.taps.size())
        return false;
    for (size_t i = 0; i < values.taps.size(); ++i)
        if (values.taps[i].first != reference.taps[i].first)
            return false;
    return true;
}

class HostStateStorm : public ::testing::TestWithParam<HostFormat>
{
};
} // namespace

TEST_P (HostStateStorm, RestoresAndSavesWhileAudioAndAutomationRun)
{
    const auto& format = GetParam();
    juce::Random random (31);
    const auto goodBlocks = makeGoodBlocks (format, 48, random);
    ASSERT_EQ (goodBlocks.size(), 48u);

    HostedPlugin plugin (format);
    ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
    auto& p = *plugin.instance;

    // The known state goes through a host once, so that it is exactly what this host keeps.
    const auto templateState = saveState (p);
    juce::MemoryBlock knownState;
    PluginStateBlock::Values known;
    {
        HostedPlugin keeper (format);
        ASSERT_NE (keeper.instance, nullptr);
        const auto wrapped = HostState::wrap (format, templateState, goodBlocks.front());
        keeper.instance->setStateInformation (wrapped.getData(), (int)wrapped.getSize());
        processOneBlock (*keeper.instance);
        knownState = saveState (*keeper.instance);
        const auto values = valuesIn (format, knownState);
        ASSERT_TRUE (values.has_value());
        ASSERT_EQ (values->parameters, PluginStateBlock::read (goodBlocks.front())->parameters);
        ASSERT_EQ (values->taps, PluginStateBlock::read (goodBlocks.front())->taps);
        known = *values;
    }
    ASSERT_EQ (known.parameters.size(), 30u);
    ASSERT_EQ (known.taps.size(), 32u);

    p.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p.prepareToPlay (sampleRate, maxBlock);
    AudioLoop audio (p, sampleRate, maxBlock, 2);
    juce::Random noise (32);
    audio.fillInput = [&noise] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int k = 0; k < b.getNumSamples(); ++k)
                b.setSample (c, k, noise.nextFloat() - 0.5f);
    };
    ParameterAutomation automation (p, 33);

    constexpr int stateCalls = 3000;
    int goodRestores = 0, damagedRestores = 0, hostGarbageRestores = 0, saves = 0, unreadableSaves = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    audio.start();
    automation.start();
    for (int call = 0; call < stateCalls; ++call)
    {
        const auto pick = random.nextInt (20);
        if (pick < 6)
        {
            // Every save, whatever came before, is a whole, readable state.
            const auto values = valuesIn (format, saveState (p));
            ++saves;
            if (!values || !holdsEveryValue (*values, known))
                ++unreadableSaves;
            continue;
        }

        juce::MemoryBlock state;
        if (pick < 12)
        {
            state =
                HostState::wrap (format, templateState, goodBlocks[(size_t)random.nextInt ((int)goodBlocks.size())]);
            ++goodRestores;
        }
        else if (pick < 19)
        {
            const auto& good = goodBlocks[(size_t)random.nextInt ((int)goodBlocks.size())];
            state = HostState::wrap (format, templateState, PluginStateBlock::damaged (good, random));
            ++damagedRestores;
        }
        else
        {
            // Damage to the host's own envelope reaches the framework's hosting code only.
            state = PluginStateBlock::damaged (templateState, random);
            ++hostGarbageRestores;
        }
        p.setStateInformation (state.getData(), (int)state.getSize());
    }
    automation.stop();

    // Automation still on its way to the plug-in arrives with the next blocks; then the known state.
    const auto blocksAtStop = audio.blocksDone();
    while (audio.blocksDone() < blocksAtStop + 8)
        juce::Thread::sleep (1);
    audio.stop();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    p.setStateInformation (knownState.getData(), (int)knownState.getSize());
    processOneBlock (p);
    const auto restored = valuesIn (format, saveState (p));
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (restored->parameters, known.parameters);
    EXPECT_EQ (restored->taps, known.taps);

    EXPECT_EQ (unreadableSaves, 0) << "saves without every value";
    EXPECT_EQ (audio.figures.nonFiniteSamples, 0) << "first at sample " << audio.figures.firstNonFiniteAt;
    expectRealtimeSafe (audio.figures);

    std::cout << "[ figures  ] " << format.name << ": " << stateCalls << " state calls (" << goodRestores
              << " good states, " << damagedRestores << " damaged blocks, " << hostGarbageRestores
              << " damaged host envelopes, " << saves << " saves) in " << juce::String (seconds, 1) << " s, beside "
              << automation.rounds() << " automation rounds and " << describe (audio.figures, sampleRate) << "\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostStateStorm, ::testing::ValuesIn (hostFormats()), formatName);
