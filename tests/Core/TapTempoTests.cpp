/*
 * Feeds lists of tap times to a fresh TapTempo and checks the tempo returned by the last tap,
 * which is empty when a run has only one tap so far.
 */
#include "Core/TapTempo.h"

#include <gtest/gtest.h>

#include <vector>

TEST (TapTempo, TapIntervalsGiveTheAverageTempoOfTheRun)
{
    // Tempo is 60000 divided by the mean interval: gaps of 400 and 600 ms average 500, giving 120
    // BPM. In the ten-tap case the last eight taps span seven gaps of 500 ms, also 120; counting
    // all ten would give about 98.
    struct Case
    {
        const char* name;
        std::vector<double> tapTimesMs;
        double expectedBpm; // from the last tap; 0 when it gives none
    } const cases[] = {
        { "one tap gives no tempo", { 1000.0 }, 0.0 },
        { "two taps 500 ms apart", { 1000.0, 1500.0 }, 120.0 },
        { "steady 600 ms", { 0.0, 600.0, 1200.0, 1800.0 }, 100.0 },
        { "uneven taps average", { 0.0, 400.0, 1000.0 }, 120.0 },
        { "a gap over 2 s starts again", { 0.0, 500.0, 2600.0 }, 0.0 },
        { "new run after a gap", { 0.0, 500.0, 2600.0, 3266.6666666667 }, 90.0 },
        { "exactly 2 s still counts, limited to 30 BPM", { 0.0, 2000.0 }, 30.0 },
        { "only the last 8 taps count", { 0, 1000, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500 }, 120.0 },
        { "too fast is limited to 300 BPM", { 0.0, 100.0, 200.0 }, 300.0 },
        { "a clock that went backwards starts again", { 1000.0, 1500.0, 900.0 }, 0.0 },
        { "a repeated time starts again", { 1000.0, 1000.0 }, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TapTempo tapTempo;
        std::optional<double> bpm;
        for (const auto time : c.tapTimesMs)
            bpm = tapTempo.tap (time);

        if (c.expectedBpm == 0.0)
            EXPECT_FALSE (bpm.has_value());
        else
        {
            // Stops here when there is no tempo, since the next line dereferences it.
            ASSERT_TRUE (bpm.has_value());
            EXPECT_NEAR (*bpm, c.expectedBpm, 1.0e-6);
        }
    }
}
