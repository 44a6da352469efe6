// The floor of the host-level benchmark: a plug-in that does nothing, built with the same framework
// and format as Kestrova. It has as many host parameters as Kestrova and reads all of them once per
// block through atomics looked up at construction, as Kestrova's processor does, and leaves the
// buffer as it came (the host processes in place, so the output is a copy of the input). What it
// costs per block is what the framework's wrapper and the host's call cost any plug-in of this
// shape; what Kestrova costs beyond it is Kestrova's own.

#include "Core/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* id : ParamIDs::hostOrder)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, ParamIDs::versionHint }, id,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    return layout;
}
} // namespace

class FloorProcessor : public juce::AudioProcessor
{
public:
    FloorProcessor() :
        juce::AudioProcessor (BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
        parameters (*this, nullptr, "PARAMETERS", makeLayout())
    {
        for (size_t i = 0; i < sources.size(); ++i)
            sources[i] = parameters.getRawParameterValue (ParamIDs::hostOrder[i]);
    }

    const juce::String getName() const override { return "Kestrova Floor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        // Summed into a member so that the reads cannot be left out.
        auto sum = 0.0f;
        for (const auto* source : sources)
            sum += source->load (std::memory_order_relaxed);
        lastSum = sum;
    }
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return layouts.getMainInputChannelSet() == out &&
               (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono());
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        if (auto xml = parameters.copyState().createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        if (auto xml = getXmlFromBinary (data, sizeInBytes))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState parameters;
    std::array<const std::atomic<float>*, ParamIDs::count> sources{};
    float lastSum = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloorProcessor)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FloorProcessor();
}
