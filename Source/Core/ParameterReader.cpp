#include "Core/ParameterReader.h"

#include "Core/ParameterIDs.h"

namespace
{
using R = RawParameterValues;

struct Field
{
    const char* id;
    float R::*field;
};

constexpr Field fields[] = {
    { ParamIDs::syncEnabled, &R::syncEnabled },
    { ParamIDs::delayTimeMs, &R::delayTimeMs },
    { ParamIDs::noteDivision, &R::noteDivision },
    { ParamIDs::delayTimeMode, &R::delayTimeMode },
    { ParamIDs::delayGlideMs, &R::delayGlideMs },
    { ParamIDs::feedback, &R::feedback },
    { ParamIDs::toneHz, &R::toneHz },
    { ParamIDs::drive, &R::drive },
    { ParamIDs::pingPong, &R::pingPong },
    { ParamIDs::reverbSize, &R::reverbSize },
    { ParamIDs::reverbDamp, &R::reverbDamp },
    { ParamIDs::reverbMix, &R::reverbMix },
    { ParamIDs::dryWet, &R::dryWet },
    { ParamIDs::outputGainDb, &R::outputGainDb },
    { ParamIDs::filterType, &R::filterType },
    { ParamIDs::wowFlutterAmount, &R::wowFlutterAmount },
    { ParamIDs::reverseEnabled, &R::reverseEnabled },
    { ParamIDs::freeze, &R::freeze },
    { ParamIDs::duckAmount, &R::duckAmount },
    { ParamIDs::toneOn, &R::toneOn },
    { ParamIDs::characterOn, &R::characterOn },
    { ParamIDs::reverbOn, &R::reverbOn },
    { ParamIDs::reverbMode, &R::reverbMode },
    { ParamIDs::springCount, &R::springCount },
    { ParamIDs::springTension, &R::springTension },
    { ParamIDs::springMix, &R::springMix },
    { ParamIDs::duckKey, &R::duckKey },
    { ParamIDs::echoSend, &R::echoSend },
    { ParamIDs::throwOn, &R::throwOn },
};
static_assert (std::size (fields) == 29);
} // namespace

ParameterReader::ParameterReader (juce::AudioProcessorValueTreeState& parameters) : tree (parameters)
{
    static_assert (std::size (fields) == numAudioParameters);
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        const auto* source = tree.getRawParameterValue (fields[i].id);
        jassert (source != nullptr);
        bindings[i] = { source, fields[i].field }; // a missing one keeps its field's default
        tree.addParameterListener (fields[i].id, this);
    }
}

// The tree holds plain pointers to its listeners, so it must outlive this object, and every
// registration is undone here.
ParameterReader::~ParameterReader()
{
    for (const auto& f : fields)
        tree.removeParameterListener (f.id, this);
}

// Each load is atomic but the set is not: a change midway can mix old and new values. Its count
// then makes the next check return true, and the values are read again.
RawParameterValues ParameterReader::read() const noexcept
{
    RawParameterValues values;
    for (const auto& b : bindings)
        if (b.source != nullptr)
            values.*(b.field) = b.source->load (std::memory_order_relaxed);
    return values;
}

bool ParameterReader::changedSinceLastCheck() noexcept
{
    // Acquire: the values stored before the count moved are visible to the read that follows.
    const auto count = changeCount.load (std::memory_order_acquire);
    // Both counts start at 0, so without checkedOnce the first call would report no change.
    if (checkedOnce && count == checkedCount)
        return false;
    checkedOnce = true;
    // Stores the count loaded above, not a fresh one, so that a change arriving since then is
    // reported by the next call.
    checkedCount = count;
    return true;
}

float RawParameterValues::*ParameterReader::fieldFor (const juce::String& parameterID) noexcept
{
    for (const auto& f : fields)
        if (parameterID == f.id)
            return f.field;
    return nullptr;
}

void ParameterReader::parameterChanged (const juce::String&, float)
{
    // Release pairs with the acquire in the check. Wrapping past the largest value does no harm,
    // as counts are compared only for equality.
    changeCount.fetch_add (1, std::memory_order_release);
}
