#include "Core/ParameterReader.h"

#include "Core/ParameterIDs.h"

ParameterReader::ParameterReader (juce::AudioProcessorValueTreeState& parameters)
{
    using R = RawParameterValues;
    const std::pair<const char*, float R::*> fields[] = {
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
    };

    for (const auto& [id, field] : fields)
    {
        const auto* source = parameters.getRawParameterValue (id);
        jassert (source != nullptr);
        if (source != nullptr)
            bindings.push_back ({ source, field });
    }
}

RawParameterValues ParameterReader::read() const noexcept
{
    RawParameterValues values;
    for (const auto& b : bindings)
        values.*(b.field) = b.source->load (std::memory_order_relaxed);
    return values;
}
