#include "ParameterAutomation.h"

#include "HostedPlugin.h"

ParameterAutomation::ParameterAutomation (juce::AudioPluginInstance& instance, juce::int64 seed) :
    parameters (pluginParameters (instance)), random (seed)
{
}

ParameterAutomation::~ParameterAutomation()
{
    stop();
}

void ParameterAutomation::start()
{
    keepGoing = true;
    thread = std::thread ([this] { run(); });
}

void ParameterAutomation::stop()
{
    keepGoing = false;
    if (thread.joinable())
        thread.join();
}

void ParameterAutomation::waitForFreshRound()
{
    // A round that began before the last block may have been half seen by it, hence two.
    while (keepGoing.load() && roundCounter.load() < lastRoundSeen + 2)
        std::this_thread::yield();
    lastRoundSeen = roundCounter.load();
}

void ParameterAutomation::run()
{
    while (keepGoing.load())
    {
        // Ends of the ranges come up often: that is where automation curves sit most of the time.
        for (auto* parameter : parameters)
        {
            const auto pick = random.nextInt (10);
            parameter->setValue (pick == 0 ? 0.0f : (pick == 1 ? 1.0f : random.nextFloat()));
        }
        roundCounter.fetch_add (1);
        std::this_thread::yield();
    }
}
