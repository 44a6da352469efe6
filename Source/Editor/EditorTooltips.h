#pragma once

// The editor's tooltip texts, set once when the window is built. Plain ASCII: "--" stands for a
// dash.
namespace EditorTooltips
{
// Section titles, left to right, then the multi-tap timeline's title.
inline constexpr const char* sectionTitles[5] = {
    "The core tempo-synced or free-running delay with feedback.",
    "Filter and saturation shaping the feedback loop's character.",
    "Modulation and texture: wow/flutter, reverse, freeze, and duck.",
    "Algorithmic (Normal) or stylised spring-tank (Spring) reverb applied to the delay's wet signal.",
    "Final dry/wet mix, output gain, and the echo send with its THROW button.",
};
// Separate from the array because the layout gives this title its own tip area over the tap
// editor, apart from the panels' title tips.
inline constexpr const char* multiTapTitle =
    "Visual editor for up to 8 independent echo taps, decoupled from the main delay.";

// Section bypass switches.
inline constexpr const char* toneSwitch = "Bypass the Tone section (filter + drive) without resetting its settings.";
// Lists what the one switch covers, so the wording must follow if an effect joins or leaves the
// section.
inline constexpr const char* characterSwitch =
    "Bypass Wow/Flutter, Reverse, Freeze, and Duck without resetting their settings.";
inline constexpr const char* reverbSwitch = "Bypass the reverb send (either mode) without resetting its settings.";

// Parameter controls.
inline constexpr const char* reverbMode =
    "Choose which reverb engine REVERB runs: Normal (algorithmic) or Spring (spring-tank).";
inline constexpr const char* syncEnabled =
    "Tempo-sync the delay time to the host's BPM instead of using Delay Time directly.";
inline constexpr const char* delayTimeMs = "Delay time in milliseconds. Used when Sync is off.";
inline constexpr const char* noteDivision = "Note division for the delay time when Sync is on.";
inline constexpr const char* feedback =
    "Amount of signal fed back into the delay loop. 100% is the infinite/self-sustaining point; goes up to 130% for "
    "self-oscillation.";
inline constexpr const char* pingPong = "Cross-feeds left/right delay taps for an alternating stereo bounce.";
inline constexpr const char* delayTimeMode =
    "How the delay time responds to a change: Repitch glides the read speed (pitch-bends), Fade crossfades old/new "
    "taps (no pitch shift), Jump snaps instantly (can click).";
inline constexpr const char* delayGlideMs =
    "How long a Repitch glide or Fade crossfade takes once the delay time changes -- short for a subtle blend, long "
    "for a dramatic pitch-sweep. No effect in Jump mode. Automate Division or Delay Time with this dialed in for "
    "tempo-synced sweep/stutter effects.";
inline constexpr const char* filterType = "Filter type applied inside the feedback loop.";
inline constexpr const char* toneHz =
    "Cutoff frequency of the in-loop filter. Repeats darken or brighten as they recirculate.";
inline constexpr const char* drive = "Saturation inside the feedback loop, for tape-style warmth. Also softly limits "
                                     "high feedback levels when above 0.";
inline constexpr const char* wowFlutterAmount = "Tape-style delay-time wobble, for analog pitch instability.";
inline constexpr const char* reverseEnabled = "Reversed-grain playback of the delay signal.";
inline constexpr const char* freeze = "Holds and loops the current delay buffer indefinitely, ignoring new input.";
inline constexpr const char* duckAmount = "Attenuates the wet signal while the dry input is playing.";
inline constexpr const char* duckKey =
    "What the ducker listens to: off, this track's own input; on, the Key side chain, so the echo makes room for "
    "the track the host routes into it. The key is never heard.";
inline constexpr const char* reverbSize = "Reverb room size.";
inline constexpr const char* reverbDamp = "Reverb high-frequency damping.";
inline constexpr const char* reverbMix = "Reverb send level mixed into the delay's wet signal.";
inline constexpr const char* springCount = "Number of parallel spring chains -- more springs add density and "
                                           "beating, like a multi-spring hardware tank.";
inline constexpr const char* springTension =
    "Spring tightness: higher is a shorter, higher-pitched \"boing\"; lower is a longer, looser one.";
inline constexpr const char* springMix = "Spring reverb level mixed into the signal.";
inline constexpr const char* dryWet = "Balance between the dry input and the processed (delay + reverb) signal.";
inline constexpr const char* outputGainDb = "Output gain trim, -24 to +12 dB.";
inline constexpr const char* echoSend =
    "How much of the input enters the echo. The dry signal is untouched; turn it down and THROW sends chosen "
    "moments in.";
inline constexpr const char* throwOn =
    "Hold to throw the input into the echo at full send. Shift+click latches it until the next click; Space holds "
    "it while the button has the keyboard focus.";

// Header.
inline constexpr const char* presetCombo = "Load a factory or saved template.";
inline constexpr const char* saveButton = "Save the current settings as a new template.";
inline constexpr const char* prevPresetButton = "Previous preset.";
inline constexpr const char* nextPresetButton = "Next preset.";
// Names no version number, so the same constant fits whichever update is found.
inline constexpr const char* updateLink = "A newer version is available -- click to open the download page.";
} // namespace EditorTooltips
