// A real LV2 host from the distribution (jalv, with its generic controls, on a private JACK server
// with the dummy driver) runs the built bundle: it must end up with every parameter's true value,
// after insertion, after a restored state and after loading one of the bundle's presets. The host
// shows a value only when the plug-in sends it (patch:Set), so this is what a user sees in its
// controls and automation lanes.
//
// Needs a display for the host's window: ctest runs it under xvfb-run.

#include "HostState.h"
#include "Jalv.h"
#include "PluginStateBlock.h"
#include "Presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace
{
using Values = Jalv::Values;
using Jalv::valuesSent;

Values parameterValues (const PluginStateBlock::Values& state)
{
    Values values;
    for (const auto& [id, text] : state.parameters)
        values[id] = text.getDoubleValue();
    return values;
}

// The first parameter whose value the host lacks or has wrong, or an empty text.
std::string firstWrongValue (const Values& expected, const Values& sent)
{
    for (const auto& [id, value] : expected)
    {
        const auto found = sent.find (id);
        if (found == sent.end())
            return (id + " was never sent").toStdString();
        if (!(std::abs (found->second - value) <= 1.0e-4 * std::max (1.0, std::abs (value))))
            return (id + " is " + juce::String (found->second) + ", not " + juce::String (value)).toStdString();
    }
    return {};
}

// Runs the host on the plug-in until every expected value arrived or 20 s passed, and returns what
// it printed. A host that could not reach the JACK server yet is started again.
juce::String runHostUntil (const juce::StringArray& hostOptions, const Values& expected)
{
    juce::String output;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Line-buffered, so that every value the host printed is read before it is ended.
        juce::StringArray command{ "/usr/bin/stdbuf", "-oL", Jalv::hostProgram.getFullPathName(), "--generic-ui",
                                   "--dump" };
        command.addArray (hostOptions);
        command.add (KESTROVA_LV2_URI);

        juce::ChildProcess host;
        if (!host.start (command))
            return "could not start " + Jalv::hostProgram.getFullPathName();

        // The host runs until it is closed: it is ended as soon as the values are in, or by the
        // watchdog at the deadline.
        std::atomic<bool> done{ false };
        std::thread watchdog (
            [&]
            {
                while (!done && juce::Time::getMillisecondCounter() < deadline)
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                host.kill();
            });

        output.clear();
        char buffer[4096];
        for (;;)
        {
            const auto read = host.readProcessOutput (buffer, sizeof (buffer));
            if (read <= 0)
                break;
            output += juce::String::fromUTF8 (buffer, read);
            if (firstWrongValue (expected, valuesSent (output)).empty())
                break;
        }
        done = true;
        watchdog.join();

        // The server may still be starting: the host then says it found no server.
        const bool noServerYet = Jalv::couldNotReachServer (output);
        if (!noServerYet)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    return output;
}

class RealLv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (Jalv::hostProgram.existsAsFile())
            << "the LV2 host jalv is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (Jalv::jackServerProgram.existsAsFile())
            << "the JACK server is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE (jack.started) << "the private JACK server did not start";

        // The framework's LV2 hosting (which also points the host's plug-in search at the built
        // bundle) gives the state the plug-in starts with.
        HostedPlugin plugin (lv2Format());
        ASSERT_NE (plugin.instance, nullptr) << plugin.loadError;
        plugin.instance->getStateInformation (templateState);
        const auto block = HostState::unwrap (lv2Format(), templateState);
        ASSERT_TRUE (block.has_value());
        const auto state = PluginStateBlock::read (*block);
        ASSERT_TRUE (state.has_value());
        defaults = parameterValues (*state);
        ASSERT_EQ (defaults.size(), 30u);
    }

    static HostFormat lv2Format() { return hostFormats()[1]; }

    PrivateJackServer jack;
    juce::MemoryBlock templateState;
    Values defaults;
    juce::TemporaryFile stateFolder;
};
} // namespace

TEST_F (RealLv2Host, HasEveryValueAfterInsertion)
{
    const auto output = runHostUntil ({}, defaults);
    EXPECT_EQ (firstWrongValue (defaults, valuesSent (output)), "") << output.substring (0, 3000);
}

TEST_F (RealLv2Host, HasEveryValueOfARestoredState)
{
    // A state with every parameter away from its default, saved before the programs existed.
    juce::MemoryBlock block;
    ASSERT_TRUE (
        juce::File (KESTROVA_FIXTURES_DIR).getChildFile ("host/state-before-programs.bin").loadFileAsData (block));
    const auto state = PluginStateBlock::read (block);
    ASSERT_TRUE (state.has_value());
    const auto expected = parameterValues (*state);
    for (const auto& [id, value] : expected)
        ASSERT_NE (value, defaults[id]) << id;

    // The host's own state folder, as it saves one.
    const auto folder = stateFolder.getFile();
    ASSERT_TRUE (Jalv::writeStateFolder (folder, block));

    const auto output = runHostUntil ({ "--load", folder.getFullPathName() }, expected);
    folder.deleteRecursively();
    EXPECT_EQ (firstWrongValue (expected, valuesSent (output)), "") << output.substring (0, 3000);
}

TEST_F (RealLv2Host, HasEveryValueOfAPresetItLoads)
{
    const auto& presets = getFactoryPresets();
    const auto k = 7;
    Values expected;
    for (const auto& value : presets[(size_t)k].values)
        if (defaults.count (value.id) != 0)
            expected[value.id] = value.value;
    ASSERT_EQ (expected.size(), 30u);

    const auto presetUri = juce::String (KESTROVA_LV2_URI) + ":preset" + juce::String (k + 1);
    const auto output = runHostUntil ({ "--preset", presetUri }, expected);
    EXPECT_EQ (firstWrongValue (expected, valuesSent (output)), "") << output.substring (0, 3000);
}
