#include "Presets/FactoryPresets.h"

#include "Core/ParameterIDs.h"
#include "Presets/TapPatterns.h"

#include <algorithm>
#include <iterator>

namespace
{
// noteDivision choice indices
enum Division
{
    // makePreset stores these as floats, so the order here has to match the parameter's list of
    // choices: d16T is 0, d8 is 4 and d1 is 8. An entry inserted in the middle would change the
    // stored value of each row that uses a later one.
    d16T,
    d16,
    d16D,
    d8T,
    d8,
    d8D,
    d4,
    d2,
    d1
};

// filterType choice indices
enum Filter
{
    lowPass,
    highPass,
    bandPass,
    notch
};

constexpr bool on = true;
constexpr bool off = false;

// Travels as one unit in a row; with a count of 0 the other two members are never read.
struct Springs
{
    int count; // 0: the preset keeps the Normal engine
    float tension, mix;
};

// Its zero tension and mix reach no preset: the row keeps the 0.5 and 0.35 that makePreset writes.
constexpr Springs noSprings{ 0, 0.0f, 0.0f };
// Negative because 0 is a pattern of its own, used by Steppers Bounce for one.
constexpr int noTaps = -1;

// Rows are filled by position, so the members must stay in the order of the table's columns. Two
// neighbouring floats given in the wrong order would still compile and only change the preset.
struct Row
{
    const char* name;
    bool sync;
    // Written to the preset even when sync is on. Synced rows all carry 350 here, and unsynced
    // rows all carry d8 as the division, so neither parameter is left without a value.
    float timeMs;
    Division division;
    float feedback, toneHz, drive;
    bool pingPong;
    float size, damping, reverbMix, dryWet, outDb;
    Filter filter;
    float wow;
    bool reverse, freeze;
    float duck;
    bool character;
    Springs springs;
    int tapPattern;
};

// clang-format off
// name, sync, time ms, division, feedback, tone Hz, drive, ping pong, size, damping, reverb mix, dry/wet,
// out dB, filter, wow, reverse, freeze, duck, character, springs { count, tension, mix }, tap pattern
constexpr Row rows[] = {
    { "Amp Shop Reverb",    off, 60.0f,  d8,   0.15f, 2800.0f, 0.15f, off, 0.5f,  0.5f,  0.25f, 0.3f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  { 2, 0.55f, 0.4f },  noTaps },
    { "Analog Rockers",     off, 280.0f, d8,   0.5f,  2200.0f, 0.5f,  on,  0.35f, 0.45f, 0.2f,  0.4f,  0.0f,  lowPass,  0.4f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Bandpass Riddim",    on,  350.0f, d16T, 0.5f,  1200.0f, 0.35f, on,  0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  bandPass, 0.0f,  off, off, 0.0f,  on,  noSprings,           5 },
    { "Barely There",       off, 65.0f,  d8,   0.12f, 4500.0f, 0.05f, off, 0.25f, 0.7f,  0.1f,  0.18f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Basement Wash",      on,  350.0f, d1,   0.25f, 2500.0f, 0.1f,  off, 0.9f,  0.2f,  0.7f,  0.5f,  -1.0f, lowPass,  0.0f,  off, off, 0.3f,  on,  noSprings,           noTaps },
    { "Bass Bin Church",    on,  350.0f, d16,  0.5f,  500.0f,  0.3f,  off, 0.85f, 0.2f,  0.6f,  0.5f,  -1.5f, lowPass,  0.0f,  off, off, 0.25f, on,  noSprings,           7 },
    { "Boing Chamber",      off, 300.0f, d8,   0.3f,  1200.0f, 0.25f, off, 0.5f,  0.5f,  0.25f, 0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  { 1, 0.2f, 0.6f },   noTaps },
    { "Breathing Chamber",  on,  350.0f, d16D, 0.4f,  1500.0f, 0.2f,  off, 0.6f,  0.4f,  0.4f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.4f,  on,  noSprings,           noTaps },
    { "Cascade Runner",     on,  350.0f, d8,   0.3f,  3000.0f, 0.2f,  off, 0.4f,  0.5f,  0.2f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           6 },
    { "Concrete Hall",      on,  350.0f, d16D, 0.45f, 1000.0f, 0.2f,  off, 0.75f, 0.3f,  0.5f,  0.45f, -1.0f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Congo Drums",        on,  350.0f, d16,  0.35f, 800.0f,  0.25f, off, 0.4f,  0.55f, 0.2f,  0.35f, 0.0f,  lowPass,  0.0f,  off, off, 0.1f,  on,  noSprings,           7 },
    { "Default",            on,  350.0f, d8,   0.5f,  2000.0f, 0.2f,  off, 0.5f,  0.5f,  0.25f, 0.35f, 0.0f,  lowPass,  0.2f,  off, off, 0.0f,  off, noSprings,           3 },
    { "Desert Twang",       off, 260.0f, d8,   0.35f, 2600.0f, 0.2f,  off, 0.5f,  0.5f,  0.25f, 0.38f, 0.0f,  highPass, 0.0f,  off, off, 0.0f,  on,  { 2, 0.5f, 0.5f },   noTaps },
    { "Diner Jukebox",      off, 140.0f, d8,   0.25f, 2600.0f, 0.15f, off, 0.35f, 0.5f,  0.18f, 0.3f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Dotted Eighth Dub",  on,  350.0f, d8D,  0.5f,  1600.0f, 0.3f,  off, 0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Dread Beat",         on,  350.0f, d16,  0.4f,  1800.0f, 0.25f, off, 0.5f,  0.5f,  0.3f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.2f,  on,  noSprings,           7 },
    { "Drovak's Lab",       off, 666.0f, d8,   0.8f,  1500.0f, 0.8f,  on,  0.8f,  0.35f, 0.5f,  0.75f, -4.0f, notch,    0.0f,  on,  off, 0.0f,  on,  noSprings,           noTaps },
    { "Dub Spring Siren",   off, 220.0f, d8,   0.75f, 1000.0f, 0.55f, off, 0.5f,  0.5f,  0.25f, 0.55f, -2.0f, bandPass, 0.2f,  off, off, 0.0f,  on,  { 3, 0.35f, 0.6f },  noTaps },
    { "Frozen Dub",         on,  350.0f, d8,   0.4f,  1200.0f, 0.3f,  off, 0.6f,  0.4f,  0.4f,  0.5f,  0.0f,  lowPass,  0.15f, off, on,  0.0f,  on,  noSprings,           noTaps },
    { "Garage Combo",       on,  350.0f, d8,   0.4f,  2000.0f, 0.3f,  off, 0.5f,  0.5f,  0.25f, 0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  { 3, 0.3f, 0.55f },  noTaps },
    { "Ghost Siren",        off, 180.0f, d8,   0.8f,  900.0f,  0.6f,  off, 0.6f,  0.3f,  0.2f,  0.6f,  -3.0f, bandPass, 0.3f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Ghost Tape Loop",    on,  350.0f, d8,   0.45f, 900.0f,  0.35f, off, 0.55f, 0.4f,  0.35f, 0.45f, 0.0f,  lowPass,  0.4f,  on,  off, 0.0f,  on,  noSprings,           noTaps },
    { "Glitch Chatter",     off, 200.0f, d8,   0.4f,  2600.0f, 0.3f,  off, 0.4f,  0.5f,  0.2f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           8 },
    { "Herbsman Echo",      off, 420.0f, d8,   0.45f, 1600.0f, 0.3f,  off, 0.45f, 0.5f,  0.25f, 0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Highpass Haunt",     off, 320.0f, d8,   0.55f, 3200.0f, 0.4f,  off, 0.55f, 0.4f,  0.35f, 0.5f,  -0.5f, highPass, 0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Kingston Slapback",  off, 90.0f,  d8,   0.15f, 4000.0f, 0.1f,  off, 0.2f,  0.6f,  0.08f, 0.25f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Knocked Tank",       off, 200.0f, d8,   0.5f,  1600.0f, 0.4f,  on,  0.5f,  0.5f,  0.25f, 0.5f,  -1.0f, lowPass,  0.0f,  off, off, 0.0f,  on,  { 3, 0.15f, 0.65f }, noTaps },
    { "Lawn Selector",      on,  350.0f, d8,   0.3f,  3200.0f, 0.15f, off, 0.35f, 0.6f,  0.2f,  0.3f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Melting Delay",      on,  350.0f, d8T,  0.5f,  1100.0f, 0.4f,  off, 0.5f,  0.45f, 0.3f,  0.45f, 0.0f,  lowPass,  0.6f,  off, off, 0.0f,  on,  noSprings,           5 },
    { "Midnight Dread",     on,  350.0f, d16T, 0.5f,  600.0f,  0.4f,  off, 0.55f, 0.6f,  0.35f, 0.4f,  -1.5f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Notch Doctor",       on,  350.0f, d8,   0.5f,  1400.0f, 0.35f, off, 0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  notch,    0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "One Drop Delay",     on,  350.0f, d4,   0.35f, 2200.0f, 0.2f,  off, 0.4f,  0.55f, 0.25f, 0.35f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Open Air Session",   on,  350.0f, d2,   0.4f,  2400.0f, 0.2f,  on,  0.7f,  0.3f,  0.4f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Pump Room",          on,  350.0f, d8D,  0.45f, 1800.0f, 0.25f, on,  0.5f,  0.45f, 0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.65f, on,  noSprings,           2 },
    { "Quarnel's Chamber",  on,  350.0f, d8,   0.55f, 1200.0f, 0.35f, off, 0.45f, 0.4f,  0.3f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Reverse Tunnel",     on,  350.0f, d8,   0.45f, 1500.0f, 0.25f, off, 0.6f,  0.4f,  0.35f, 0.45f, 0.0f,  lowPass,  0.2f,  on,  off, 0.0f,  on,  noSprings,           noTaps },
    { "Riddim Section",     on,  350.0f, d16D, 0.5f,  1500.0f, 0.3f,  on,  0.5f,  0.45f, 0.3f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.15f, on,  noSprings,           noTaps },
    { "Rockers Springline", on,  350.0f, d8D,  0.5f,  1800.0f, 0.3f,  on,  0.5f,  0.5f,  0.25f, 0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  { 2, 0.45f, 0.4f },  0 },
    { "Room Tone",          off, 45.0f,  d8,   0.15f, 3600.0f, 0.05f, off, 0.3f,  0.65f, 0.12f, 0.2f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Rub-A-Dub Session",  on,  350.0f, d8D,  0.5f,  1300.0f, 0.3f,  on,  0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Selector's Stack",   on,  350.0f, d1,   0.5f,  3000.0f, 0.25f, on,  0.8f,  0.25f, 0.5f,  0.5f,  -1.5f, lowPass,  0.0f,  off, off, 0.2f,  on,  noSprings,           4 },
    { "Sidechain Skank",    on,  350.0f, d16,  0.4f,  2000.0f, 0.25f, off, 0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.55f, on,  noSprings,           noTaps },
    { "Sixteenth Skitter",  on,  350.0f, d16,  0.45f, 2200.0f, 0.25f, on,  0.45f, 0.5f,  0.25f, 0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           8 },
    { "Slow Roll Tide",     on,  350.0f, d8,   0.35f, 1400.0f, 0.2f,  off, 0.55f, 0.45f, 0.35f, 0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           9 },
    { "Soft Focus",         on,  350.0f, d8,   0.25f, 2400.0f, 0.1f,  off, 0.35f, 0.6f,  0.15f, 0.25f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Sound Clash",        on,  350.0f, d2,   0.55f, 2500.0f, 0.3f,  on,  0.85f, 0.2f,  0.55f, 0.5f,  -1.0f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Space Invaders",     on,  350.0f, d2,   0.65f, 5500.0f, 0.25f, on,  0.75f, 0.25f, 0.45f, 0.55f, -2.0f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           4 },
    { "Steppers Bounce",    on,  350.0f, d8D,  0.45f, 3000.0f, 0.15f, on,  0.3f,  0.5f,  0.15f, 0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           0 },
    { "Straight Steppers",  on,  350.0f, d8,   0.45f, 1700.0f, 0.25f, on,  0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           1 },
    { "Surf Tank",          off, 130.0f, d8,   0.25f, 3200.0f, 0.2f,  off, 0.5f,  0.5f,  0.25f, 0.35f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  { 3, 0.45f, 0.5f },  noTaps },
    { "Tape Slap",          off, 70.0f,  d8,   0.2f,  3800.0f, 0.15f, off, 0.2f,  0.6f,  0.1f,  0.28f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Tape Wobble",        on,  350.0f, d8,   0.4f,  1800.0f, 0.3f,  off, 0.5f,  0.5f,  0.3f,  0.4f,  0.0f,  lowPass,  0.55f, off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Triplet Trouble",    on,  350.0f, d8T,  0.5f,  1800.0f, 0.3f,  on,  0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           2 },
    { "Twang Tremolo",      off, 90.0f,  d8,   0.2f,  3400.0f, 0.2f,  off, 0.5f,  0.5f,  0.25f, 0.32f, 0.0f,  lowPass,  0.35f, off, off, 0.0f,  on,  { 2, 0.6f, 0.45f },  noTaps },
    { "Twin Reverb",        off, 60.0f,  d8,   0.18f, 4200.0f, 0.1f,  off, 0.25f, 0.65f, 0.12f, 0.25f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Version Excursion",  on,  350.0f, d8D,  0.6f,  1100.0f, 0.4f,  off, 0.55f, 0.5f,  0.35f, 0.45f, -0.5f, lowPass,  0.15f, off, off, 0.0f,  on,  noSprings,           3 },
    { "Vintage Console",    off, 110.0f, d8,   0.3f,  3000.0f, 0.2f,  off, 0.3f,  0.55f, 0.15f, 0.3f,  0.0f,  highPass, 0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Vrenn's Crib",       on,  350.0f, d2,   0.4f,  2000.0f, 0.2f,  off, 0.6f,  0.35f, 0.4f,  0.4f,  0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Warehouse Echo",     on,  350.0f, d16T, 0.6f,  700.0f,  0.35f, off, 0.9f,  0.15f, 0.65f, 0.55f, -1.5f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Warped Cassette",    off, 240.0f, d8,   0.35f, 1600.0f, 0.35f, off, 0.4f,  0.5f,  0.25f, 0.4f,  -0.5f, lowPass,  0.75f, off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Wax Cylinder",       off, 100.0f, d8,   0.3f,  1400.0f, 0.35f, off, 0.3f,  0.45f, 0.2f,  0.35f, -1.0f, highPass, 0.5f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Whisper Trail",      on,  350.0f, d8,   0.3f,  2800.0f, 0.15f, off, 0.4f,  0.55f, 0.2f,  0.28f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Whole Note Wash",    on,  350.0f, d1,   0.35f, 2000.0f, 0.15f, off, 0.7f,  0.35f, 0.45f, 0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           noTaps },
    { "Wide Bounce",        on,  350.0f, d8,   0.4f,  1900.0f, 0.25f, off, 0.5f,  0.5f,  0.3f,  0.45f, 0.0f,  lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           4 },
    { "Yard Dance",         on,  350.0f, d16T, 0.55f, 900.0f,  0.35f, on,  0.5f,  0.4f,  0.3f,  0.45f, -1.0f, lowPass,  0.0f,  off, off, 0.0f,  on,  noSprings,           2 },
};
// clang-format on
} // namespace

Preset makePreset (const juce::String& name, bool syncEnabled, float delayTimeMs, int noteDivisionIndex, float feedback,
                   float toneHz, float drive, bool pingPong, float reverbSize, float reverbDamp, float reverbMix,
                   float dryWet, float outputGainDb, int filterTypeIndex, float wowFlutterAmount, bool reverseEnabled,
                   bool freeze, float duckAmount, bool characterOn)
{
    namespace id = ParamIDs;
    const auto flag = [] (bool b) { return b ? 1.0f : 0.0f; };

    Preset preset;
    preset.name = name;
    preset.values = {
        { id::syncEnabled, flag (syncEnabled) },
        { id::delayTimeMs, delayTimeMs },
        { id::noteDivision, (float)noteDivisionIndex },
        { id::delayTimeMode, 0.0f },
        { id::delayGlideMs, 30.0f },
        { id::feedback, feedback },
        { id::toneHz, toneHz },
        { id::drive, drive },
        { id::pingPong, flag (pingPong) },
        { id::reverbSize, reverbSize },
        { id::reverbDamp, reverbDamp },
        { id::reverbMix, reverbMix },
        { id::dryWet, dryWet },
        { id::outputGainDb, outputGainDb },
        { id::filterType, (float)filterTypeIndex },
        { id::wowFlutterAmount, wowFlutterAmount },
        { id::reverseEnabled, flag (reverseEnabled) },
        { id::freeze, flag (freeze) },
        { id::duckAmount, duckAmount },
        { id::toneOn, 1.0f },
        { id::characterOn, flag (characterOn) },
        { id::reverbOn, 1.0f },
        { id::reverbMode, 0.0f },
        { id::springCount, 1.0f },
        { id::springTension, 0.5f },
        { id::springMix, 0.35f },
        { id::multiTapSync, 1.0f },
        { id::duckKey, 0.0f },
        { id::echoSend, 1.0f },
        { id::throwOn, 0.0f },
    };

    const auto taps = makeTapValues ({});
    preset.values.insert (preset.values.end(), taps.begin(), taps.end());
    return preset;
}

// Switches a preset made by makePreset from the Normal engine to the springs by replacing four of
// its values. numberOfSprings counts from 1: a 0 would be stored as -1, so buildFactoryPresets
// calls this only for rows with a count above 0. The reverb size, damping and mix already in the
// preset stay as they are.
void useSpringReverb (Preset& preset, int numberOfSprings, float tension, float mix)
{
    const auto set = [&preset] (const char* id, float value)
    {
        // A linear search by ID; an ID missing from the list changes nothing and gives no error.
        for (auto& v : preset.values)
            if (v.id == id)
                v.value = value;
    };

    set (ParamIDs::reverbMode, 1.0f);
    // The parameter holds a choice index from 0, so one spring is stored as 0 and three as 2.
    set (ParamIDs::springCount, (float)(numberOfSprings - 1));
    set (ParamIDs::springTension, tension);
    set (ParamIDs::springMix, mix);
}

// Replaces the tap values of a preset made by makePreset with those of one pattern, leaving the
// length of the list and the other parameters as they were. noTaps is not a pattern number and
// must be kept out by the caller, as buildFactoryPresets does.
void applyTapPattern (Preset& preset, int pattern)
{
    const auto taps = makeTapValues (getTapPattern (pattern));
    auto next = taps.begin();

    // Pairs by position, not by ID: the first entry whose ID starts with "tap" is replaced, ID and
    // value together, by the first new one, the second by the second. This relies on makeTapValues
    // giving the same IDs in the same order for each pattern. Another ID with that prefix placed
    // before the taps would be overwritten and push the rest along by one. The test against the
    // end comes first so that next is not read past the last value.
    for (auto& v : preset.values)
        if (next != taps.end() && v.id.startsWith ("tap"))
            v = *next++;
}

// Works out the whole list afresh on each call; getFactoryPresets is the one that keeps it. A
// preset's position follows from its name after the sort, so a new row moves each preset that
// sorts after it by one.
std::vector<Preset> buildFactoryPresets()
{
    std::vector<Preset> presets;
    presets.reserve (std::size (rows));

    for (const auto& r : rows)
    {
        // The arguments follow the order of Row's members, and the enums turn into int by
        // themselves. Traced for Rockers Springline: d8D is stored as 5 and ping pong as 1, then
        // its springs { 2, 0.45, 0.4 } set mode 1, count index 1, tension 0.45 and mix 0.4, and
        // pattern 0 replaces the taps.
        presets.push_back (makePreset (r.name, r.sync, r.timeMs, r.division, r.feedback, r.toneHz, r.drive, r.pingPong,
                                       r.size, r.damping, r.reverbMix, r.dryWet, r.outDb, r.filter, r.wow, r.reverse,
                                       r.freeze, r.duck, r.character));
        if (r.springs.count > 0)
            useSpringReverb (presets.back(), r.springs.count, r.springs.tension, r.springs.mix);
        // Compared with noTaps rather than tested for being above 0, which would skip pattern 0.
        if (r.tapPattern != noTaps)
            applyTapPattern (presets.back(), r.tapPattern);
    }

    // Rows may stand in any order in the table. Case is ignored, so a name with a small first
    // letter would sort among the others instead of after the capitals. std::sort does not keep
    // the order of equal elements, so two names that differ only in case could land either way
    // round.
    std::sort (presets.begin(), presets.end(),
               [] (const Preset& a, const Preset& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return presets;
}

// Callers share one list they cannot change. The first call does the building, with its
// allocations and the sort, and a thread that arrives meanwhile waits for it; later calls only
// return the reference.
const std::vector<Preset>& getFactoryPresets()
{
    // A function-local static is initialised exactly once, even when the first calls race.
    static const std::vector<Preset> presets = buildFactoryPresets();
    return presets;
}
