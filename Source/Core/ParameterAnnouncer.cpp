#include "Core/ParameterAnnouncer.h"

#include <iterator>

namespace
{
// How often the message thread looks for a request.
constexpr int requestPollMs = 20;

// When the values are reported again after audio first ran.
constexpr juce::uint32 repeatAfterMs[] = { 300, 1000, 3000 };
} // namespace

ParameterAnnouncer::ParameterAnnouncer (juce::AudioProcessor& p) : processor (p)
{
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        startTimer (requestPollMs);
}

ParameterAnnouncer::~ParameterAnnouncer()
{
    stopTimer();
}

void ParameterAnnouncer::request() noexcept
{
    requested.store (true);
}

void ParameterAnnouncer::announce()
{
    // Reported unchanged: the listeners, the wrapper's among them, take it as a change to the value
    // it already has.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void ParameterAnnouncer::timerCallback()
{
    if (audioRan.load (std::memory_order_relaxed) && repeatsDone < (int)std::size (repeatAfterMs))
    {
        const auto now = juce::jmax (1u, juce::Time::getMillisecondCounter());
        if (audioStartMs == 0)
            audioStartMs = now;
        if (now - audioStartMs >= repeatAfterMs[repeatsDone])
        {
            ++repeatsDone;
            requested.store (true);
        }
    }

    if (requested.exchange (false))
        announce();
}
