/*
 * A factory tap pattern is made in two steps: a number picks a short table of the taps that sound,
 * then that table is spread into a flat list with four values for every tap. The tables leave out
 * silent taps and the second step fills them in, because applying a preset leaves any value it
 * does not list unchanged. Neither function keeps state.
 */
#include "Presets/TapPatterns.h"

#include "Core/TapState.h"
#include "Core/TapValueIds.h"

#include <algorithm>

std::vector<TapSpec> getTapPattern (int pattern)
{
    // Rows are filled by position as tap number, milliseconds, level and pan, so a swapped level
    // and pan would still compile. Times rise within each table and reach 1500 ms at most.
    switch (pattern)
    {
        case 0:
            return { { 1, 125.0f, 0.7f, -0.6f },
                     { 2, 250.0f, 0.55f, 0.6f },
                     { 3, 375.0f, 0.4f, -0.3f },
                     { 4, 500.0f, 0.3f, 0.3f } };
        case 1:
            return { { 1, 300.0f, 0.5f, 0.0f },
                     { 2, 600.0f, 0.5f, 0.0f },
                     { 3, 900.0f, 0.5f, 0.0f },
                     { 4, 1200.0f, 0.5f, 0.0f } };
        case 2: return { { 1, 200.0f, 0.6f, -0.2f }, { 2, 400.0f, 0.65f, 0.2f }, { 3, 600.0f, 0.55f, -0.2f } };
        case 3:
            return { { 1, 150.0f, 0.7f, -0.3f }, { 2, 350.0f, 0.6f, 0.3f },    { 3, 550.0f, 0.5f, -0.2f },
                     { 4, 800.0f, 0.4f, 0.2f },  { 5, 1050.0f, 0.32f, -0.1f }, { 6, 1300.0f, 0.25f, 0.1f },
                     { 7, 1500.0f, 0.18f, 0.0f } };
        case 4:
            return { { 1, 180.0f, 0.6f, -0.95f },
                     { 2, 360.0f, 0.55f, 0.95f },
                     { 3, 540.0f, 0.5f, -0.95f },
                     { 4, 720.0f, 0.45f, 0.95f },
                     { 5, 900.0f, 0.4f, -0.95f } };
        case 5: return { { 1, 220.0f, 0.65f, 0.4f }, { 2, 680.0f, 0.5f, -0.4f }, { 3, 1150.0f, 0.4f, 0.2f } };
        case 6:
            return { { 1, 30.0f, 0.8f, 0.0f },     { 2, 70.0f, 0.65f, 0.15f }, { 3, 120.0f, 0.52f, -0.15f },
                     { 4, 180.0f, 0.4f, 0.1f },    { 5, 250.0f, 0.3f, -0.1f }, { 6, 320.0f, 0.22f, 0.05f },
                     { 7, 390.0f, 0.15f, -0.05f }, { 8, 450.0f, 0.1f, 0.0f } };
        case 7:
            return { { 1, 250.0f, 0.35f, -0.2f },
                     { 2, 500.0f, 0.75f, 0.1f },
                     { 3, 750.0f, 0.3f, -0.1f },
                     { 4, 1000.0f, 0.55f, 0.15f } };
        case 8:
            return { { 1, 20.0f, 0.6f, -0.3f },  { 2, 60.0f, 0.7f, 0.5f },    { 3, 110.0f, 0.45f, -0.5f },
                     { 4, 170.0f, 0.65f, 0.2f }, { 5, 230.0f, 0.35f, -0.2f }, { 6, 290.0f, 0.5f, 0.4f } };
        default: return { { 1, 300.0f, 0.5f, -0.3f }, { 2, 850.0f, 0.4f, 0.0f }, { 3, 1400.0f, 0.3f, 0.3f } };
    }
}

std::vector<PresetValue> makeTapValues (const std::vector<TapSpec>& pattern)
{
    using Field = TapValueIds::Field;

    std::vector<PresetValue> values;
    values.reserve ((size_t)TapValueIds::count);

    for (int n = 1; n <= numTaps; ++n)
    {
        // Found by tap number, not position: rows may come in any order, the first of two with the
        // same number wins, and a number outside 1..numTaps is ignored.
        const auto spec =
            std::find_if (pattern.begin(), pattern.end(), [n] (const TapSpec& s) { return s.tapNumber == n; });
        const bool listed = spec != pattern.end();

        // spec may be read only when listed; otherwise it is the end iterator. With pattern 5, tap
        // 2 gives 1, 680, 0.5, -0.4 and the absent tap 4 gives 0, 600, 0.5, 0.
        values.push_back ({ TapValueIds::make (n, Field::enabled), listed ? 1.0f : 0.0f });
        values.push_back ({ TapValueIds::make (n, Field::timeMs), listed ? spec->timeMs : (float)n * 150.0f });
        values.push_back ({ TapValueIds::make (n, Field::level), listed ? spec->level : 0.5f });
        values.push_back ({ TapValueIds::make (n, Field::pan), listed ? spec->pan : 0.0f });
    }
    return values;
}
