#include "OfflineRenderer.h"

#include <cmath>

namespace
{
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        // This is the start of the current block, so advance must be called after processBlock,
        // not before.
        info.setTimeInSamples (position);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{});
        return info;
    }

    void advance (int samples) { position += samples; }

private:
    double bpm;
    int64_t position = 0;
};
} // namespace

bool useChannelLayout (juce::AudioProcessor& processor, int numChannels)
{
    if (numChannels != 1 && numChannels != 2)
        return false;

    // The main buses only: a side chain the processor has stays as it is (off).
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = processor.getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;
    layout.getChannelSet (true, 0) = set;
    layout.getChannelSet (false, 0) = set;
    return processor.setBusesLayout (layout);
}

OfflineRenderResult renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                   const OfflineRenderSettings& settings)
{
    const int channels = input.getNumChannels();
    const int inputLength = input.getNumSamples();
    // A block size of zero or less would keep the loop from ever advancing.
    const int block = std::max (1, settings.blockSize);
    const double fs = settings.sampleRate;

    // A negative value means automatic. Two seconds at 48 kHz give 96000; a given zero stays a
    // fixed tail of no samples.
    const int fixedTail = settings.tailSeconds ? (int)std::llround (*settings.tailSeconds * fs) : -1;
    const int maximumTail = fixedTail >= 0 ? fixedTail : (int)std::llround (maximumAutomaticTailSeconds * fs);
    const int silenceToEnd = (int)std::llround (silenceSecondsToEnd * fs);

    FixedTempoPlayHead playHead (settings.bpm);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (fs, block);
    processor.prepareToPlay (fs, block);

    OfflineRenderResult result;
    result.output.setSize (channels, inputLength + maximumTail);
    result.output.clear();

    juce::AudioBuffer<float> work (channels, block);
    juce::MidiBuffer midi;
    const int total = inputLength + maximumTail;
    int written = 0;
    int silentRun = 0;
    double sumOfSquares = 0.0;

    while (written < total)
    {
        const int n = std::min (block, total - written);
        work.setSize (channels, n, false, false, true);
        // Clearing first supplies the tail's silence and pads the last input block: with 1000
        // input samples and blocks of 512, the second block gets 488 samples and 24 zeros.
        work.clear();
        for (int ch = 0; ch < channels; ++ch)
            if (written < inputLength)
                work.copyFrom (ch, 0, input, ch, written, std::min (n, inputLength - written));

        processor.processBlock (work, midi);
        playHead.advance (n);

        for (int i = 0; i < n; ++i)
        {
            float loudest = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float s = work.getSample (ch, i);
                result.output.setSample (ch, written + i, s);
                loudest = std::max (loudest, std::abs (s));
                sumOfSquares += (double)s * s;
            }
            result.peak = std::max (result.peak, loudest);
            // The loudest channel decides, so one sample above the threshold in either channel
            // restarts the count.
            silentRun = loudest < silenceThreshold ? silentRun + 1 : 0;
        }
        written += n;

        // The total includes the longest tail, so an automatic tail that ends early finishes below
        // 1.0.
        if (settings.progress)
            settings.progress ((double)written / (double)total);

        // Silence within the input cannot end the render. The test runs once per block, so the
        // output may run slightly past the required silence.
        if (fixedTail < 0 && written >= inputLength && silentRun >= silenceToEnd)
            break;
    }

    processor.releaseResources();
    // The play head is a local object, so the processor must let go of it before this function
    // returns.
    processor.setPlayHead (nullptr);

    // Keeps the samples already written while cutting off the unused tail.
    result.output.setSize (channels, written, true, false, false);
    if (written > 0 && channels > 0)
        result.rms = (float)std::sqrt (sumOfSquares / ((double)written * channels));
    return result;
}
