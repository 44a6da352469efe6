#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The standalone app's own tempo. With no host to report one, the app hands the processor this
// play head, which reports the tempo the user set and nothing else. Read on the audio thread
// without locking; set on the message thread.
class StandaloneTempo : public juce::AudioPlayHead
{
public:
    static constexpr double defaultBpm = 120.0;
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 300.0;

    // The key the tempo is kept under in the standalone app's settings.
    static constexpr const char* settingsKey = "tempoBpm";

    // Limited to 20..300 BPM; a value that is not a finite number is ignored.
    void setBpm (double newBpm) noexcept;
    double getBpm() const noexcept { return bpm.load(); }

    // The tempo kept in the settings; the default when there is none or it is not a number.
    void restoreFrom (const juce::PropertySet& settings);
    void saveTo (juce::PropertySet& settings) const;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::atomic<double> bpm{ defaultBpm };
};
