#pragma once

#include <array>
#include <optional>

// Tap tempo: a tempo from the times of taps on a button. Taps that follow each other within 2 s
// form a run; from the second tap of a run on, the tempo is the average interval of the run's
// last taps (up to 8), limited to 20..300 BPM. A tap more than 2 s after the previous one starts
// a new run.
class TapTempo
{
public:
    static constexpr double maxGapMs = 2000.0;
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 300.0;
    static constexpr int maxTaps = 8;

    // A tap at timeMs, on a clock in milliseconds that never runs backwards. Returns the tempo in
    // BPM, or nothing for the first tap of a run.
    std::optional<double> tap (double timeMs);

    // Forgets every tap: the next one starts a run.
    void reset() noexcept { count = 0; }

private:
    std::array<double, maxTaps> times{}; // the run's last taps, oldest first
    int count = 0;
};
