/*
 * Takes the plug-in's block out of a host's saved state and puts another into a copy of such a
 * state, so tests can read and replace what the plug-in stored. Both directions share the same
 * helpers: for VST3 the XML is parsed, the component's text decoded and the wrapper's trailer
 * located; for LV2 the quoted text is found by position. Reading gives nothing when a step fails,
 * while writing relies on a template that can be read.
 */
#include "HostState.h"

namespace HostState
{
namespace
{
constexpr const char* componentTag = "IComponent";
constexpr const char* stateStringKey = "StateString> \"";
constexpr const char* privateDataMagic = "JUCEPrivateData";

// The framework's VST3 wrapper appends its own data to the component state: eight zero bytes, the
// data, its size as a 64-bit number and the magic text. Returns where that trailer begins.
size_t trailerStart (const juce::MemoryBlock& component)
{
    const auto magicLength = std::strlen (privateDataMagic);
    const auto size = component.getSize();
    // The magic's 15 characters, the 8-byte size and the 8 zero bytes make 31, the shortest
    // trailer there can be. Without one, the full size is returned, so callers take everything as
    // the block.
    if (size < magicLength + 16 ||
        std::memcmp (component.begin() + size - magicLength, privateDataMagic, magicLength) != 0)
        return size;

    juce::uint64 dataSize = 0;
    std::memcpy (&dataSize, component.begin() + size - magicLength - 8, 8);
    dataSize = juce::ByteOrder::swapIfBigEndian (dataSize);
    if (dataSize + magicLength + 16 > size)
        return size;
    // With 1000 bytes in all and 20 of data, the trailer begins at 1000 - 20 - 15 - 16 = 949,
    // which is also the block's length.
    return size - (size_t)dataSize - magicLength - 16;
}

std::optional<juce::MemoryBlock> componentOf (const juce::MemoryBlock& hostState)
{
    const auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (document == nullptr)
        return std::nullopt;
    auto* component = document->getChildByName (componentTag);
    if (component == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (!bytes.fromBase64Encoding (component->getAllSubText()))
        return std::nullopt;
    return bytes;
}

// The start and end of the quoted text after the "StateString" key of an LV2 host state.
std::optional<std::pair<int, int>> stateStringRange (const juce::String& turtle)
{
    const auto key = turtle.indexOf (stateStringKey);
    if (key < 0)
        return std::nullopt;
    // The key text includes the opening quote, so this is the first character of the value; the
    // end is the closing quote's own index.
    const auto start = key + (int)std::strlen (stateStringKey);
    const auto end = turtle.indexOfChar (start, '"');
    if (end < 0)
        return std::nullopt;
    return std::make_pair (start, end);
}
} // namespace

std::optional<juce::MemoryBlock> unwrap (const HostFormat& format, const juce::MemoryBlock& hostState)
{
    if (format.isVst3())
    {
        const auto component = componentOf (hostState);
        if (!component)
            return std::nullopt;
        return juce::MemoryBlock (component->getData(), trailerStart (*component));
    }

    const auto turtle = hostState.toString();
    const auto range = stateStringRange (turtle);
    if (!range)
        return std::nullopt;
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding (turtle.substring (range->first, range->second)))
        return std::nullopt;
    return block;
}

juce::MemoryBlock wrap (const HostFormat& format, const juce::MemoryBlock& templateState,
                        const juce::MemoryBlock& pluginBlock)
{
    if (format.isVst3())
    {
        auto document = juce::AudioProcessor::getXmlFromBinary (templateState.getData(), (int)templateState.getSize());
        const auto component = componentOf (templateState);
        // These checks act in debug builds only, so the template must come from the same format.
        jassert (document != nullptr && component.has_value());

        // A copy, so that appending the template's trailer leaves the caller's block alone.
        auto bytes = pluginBlock;
        const auto trailer = trailerStart (*component);
        bytes.append (component->begin() + trailer, component->getSize() - trailer);

        auto* element = document->getChildByName (componentTag);
        // The old text has to go first, since reading joins all the text under the element.
        element->deleteAllChildElements();
        element->addTextElement (bytes.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*document, state);
        return state;
    }

    const auto turtle = templateState.toString();
    const auto range = stateStringRange (turtle);
    jassert (range.has_value());
    // Both quotes stay in place, and JUCE's base64 text contains no quote that could end the value
    // early.
    const auto replaced =
        turtle.substring (0, range->first) + pluginBlock.toBase64Encoding() + turtle.substring (range->second);
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}
} // namespace HostState
