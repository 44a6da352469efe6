#pragma once

// The host parameters' ID strings, in the order presets list their values.
namespace ParamIDs
{
inline constexpr const char* syncEnabled = "syncEnabled";
inline constexpr const char* delayTimeMs = "delayTimeMs";
inline constexpr const char* noteDivision = "noteDivision";
inline constexpr const char* delayTimeMode = "delayTimeMode";
inline constexpr const char* delayGlideMs = "delayGlideMs";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* toneHz = "toneHz";
inline constexpr const char* drive = "drive";
inline constexpr const char* pingPong = "pingPong";
inline constexpr const char* reverbSize = "reverbSize";
inline constexpr const char* reverbDamp = "reverbDamp";
inline constexpr const char* reverbMix = "reverbMix";
inline constexpr const char* dryWet = "dryWet";
inline constexpr const char* outputGainDb = "outputGainDb";
inline constexpr const char* filterType = "filterType";
inline constexpr const char* wowFlutterAmount = "wowFlutterAmount";
inline constexpr const char* reverseEnabled = "reverseEnabled";
inline constexpr const char* freeze = "freeze";
inline constexpr const char* duckAmount = "duckAmount";
inline constexpr const char* toneOn = "toneOn";
inline constexpr const char* characterOn = "characterOn";
inline constexpr const char* reverbOn = "reverbOn";
inline constexpr const char* reverbMode = "reverbMode";
inline constexpr const char* springCount = "springCount";
inline constexpr const char* springTension = "springTension";
inline constexpr const char* springMix = "springMix";
inline constexpr const char* multiTapSync = "multiTapSync";
inline constexpr const char* duckKey = "duckKey";
inline constexpr const char* echoSend = "echoSend";
inline constexpr const char* throwOn = "throwOn";

inline constexpr int count = 30;

// Every ID in preset order (not the host order, which the parameter layout defines).
inline constexpr const char* all[count] = {
    syncEnabled,    delayTimeMs, noteDivision, delayTimeMode, delayGlideMs, feedback,     toneHz,     drive,
    pingPong,       reverbSize,  reverbDamp,   reverbMix,     dryWet,       outputGainDb, filterType, wowFlutterAmount,
    reverseEnabled, freeze,      duckAmount,   toneOn,        characterOn,  reverbOn,     reverbMode, springCount,
    springTension,  springMix,   multiTapSync, duckKey,       echoSend,     throwOn,
};

// Every ID, in the order the host lists the parameters.
inline constexpr const char* hostOrder[count] = {
    syncEnabled, delayTimeMs,   noteDivision, multiTapSync, delayTimeMode,    delayGlideMs,
    feedback,    toneHz,        drive,        pingPong,     reverbSize,       reverbDamp,
    reverbMix,   dryWet,        outputGainDb, filterType,   wowFlutterAmount, reverseEnabled,
    freeze,      duckAmount,    toneOn,       characterOn,  reverbOn,         reverbMode,
    springCount, springTension, springMix,    duckKey,      echoSend,         throwOn,
};

// Parameters that states, presets and templates saved before them do not hold. Such a document
// loads them at their default, whatever the instance held before, so that it sounds as it was saved.
inline constexpr const char* addedLater[] = { duckKey, echoSend, throwOn };

// Shared by all the parameters the layout builds. JUCE orders Audio Unit parameters by this hint
// first.
inline constexpr int versionHint = 1;
} // namespace ParamIDs
