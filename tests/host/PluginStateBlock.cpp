#include "PluginStateBlock.h"

namespace PluginStateBlock
{
namespace
{
constexpr const char* tapStatesTag = "TapStates";

// The framework's parameter tree finds a parameter's element by its "id" whatever the element's
// tag, so the parameters are every child but "TapStates", the other A/B slot and the controller map;
// taps are read from "PARAM" elements only.
Entries entriesOf (const juce::XmlElement& parent, bool paramTagOnly)
{
    Entries entries;
    for (auto* child : parent.getChildIterator())
        if (paramTagOnly ? child->hasTagName ("PARAM")
                         : !child->hasTagName (tapStatesTag) && !child->hasTagName ("ABCompare") &&
                               !child->hasTagName ("MidiMap"))
            entries.emplace_back (child->getStringAttribute ("id"), child->getStringAttribute ("value"));
    return entries;
}

// Gives null when the bytes are not a readable envelope around XML, so callers check before using
// the document.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

juce::MemoryBlock randomBytes (juce::Random& random, int maxLength)
{
    // The length runs from 0 to maxLength inclusive, so an empty block is a possible result.
    juce::MemoryBlock block ((size_t)random.nextInt (maxLength + 1));
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

// Every PARAM of the document, tap values included.
std::vector<juce::XmlElement*> allParams (juce::XmlElement& root)
{
    // Looks two levels deep only: PARAMs directly under the root and PARAMs under any of its
    // children. The pointers still belong to the tree and die with their elements.
    std::vector<juce::XmlElement*> params;
    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            params.push_back (child);
        for (auto* grandChild : child->getChildWithTagNameIterator ("PARAM"))
            params.push_back (grandChild);
    }
    return params;
}

// Chosen around the edges of parsing and of float: 1e39 fits a double but overflows a float,
// 3.4e38 is still just finite as a float, and 1e-310 is a subnormal double that becomes 0 as a
// float.
const char* const badNumbers[] = { "nan", "-nan",   "inf",   "-inf", "1e39",  "-1e39",  "1e308", "-1e308",
                                   "",    "abc",    "0x10",  " 5",   "1e-45", "1e-310", "+",     "--1",
                                   "1e",  "3.4e38", "-3e38", "1e30", "9e9",   "-9e9",   "0.5.5", "1,5" };

// Applies one kind of damage per call, in place. Some draws change nothing, for example a document
// without PARAMs in the cases that need one, or a nesting depth of 0.
void damageDocument (juce::XmlElement& root, juce::Random& random)
{
    auto params = allParams (root);
    // The empty check has to come first, because nextInt needs a limit above 0.
    auto pickParam = [&]() -> juce::XmlElement*
    { return params.empty() ? nullptr : params[(size_t)random.nextInt ((int)params.size())]; };

    switch (random.nextInt (9))
    {
        case 0: // numbers nobody should write
            // Counts down to 0 inclusive, so there are 1 to 5 picks, and the same element may be
            // picked more than once.
            for (int i = random.nextInt (5); i >= 0; --i)
                if (auto* p = pickParam())
                    p->setAttribute ("value", badNumbers[random.nextInt ((int)std::size (badNumbers))]);
            break;
        case 1: // IDs lost, changed or unknown
            for (int i = random.nextInt (5); i >= 0; --i)
                if (auto* p = pickParam())
                {
                    // A changed ID differs in case and gains a digit: "dryWet" becomes "DRYWET0",
                    // "DRYWET1" or "DRYWET2".
                    if (random.nextBool())
                        p->removeAttribute ("id");
                    else
                        p->setAttribute ("id", p->getStringAttribute ("id").toUpperCase() +
                                                   juce::String (random.nextInt (3)));
                }
            break;
        case 2: // values missing
            for (auto* p : params)
                if (random.nextInt (3) == 0)
                    p->removeAttribute ("value");
            break;
        case 3: // another root
            // The two names test different things: "parameters" still passes the caseless root
            // check in read(), while "KestrovaPreset" makes it return nothing.
            root.setTagName (random.nextBool() ? "parameters" : "KestrovaPreset");
            break;
        case 4: // tap elements where they do not belong, or twice
            if (auto* taps = root.getChildByName (tapStatesTag))
            {
                // The copy for the root is taken before the element gets a copy of itself inside.
                // The loop then adds to the root's children while walking those of the tap
                // element, so it does not change the list it walks.
                root.addChildElement (new juce::XmlElement (*taps));
                taps->addChildElement (new juce::XmlElement (*taps));
                for (auto* tap : taps->getChildWithTagNameIterator ("PARAM"))
                    root.prependChildElement (new juce::XmlElement (*tap));
            }
            break;
        case 5: // deep nesting
        {
            auto* parent = &root;
            // Each new element becomes the parent of the next, which makes a single chain of up to
            // 1999 levels.
            for (int depth = random.nextInt (2000); depth > 0; --depth)
                parent = parent->createNewChildElement (random.nextBool() ? tapStatesTag : "PARAM");
            break;
        }
        case 6: // a flood of elements
            for (int i = 2000 + random.nextInt (8000); i > 0; --i)
            {
                auto* p = root.createNewChildElement ("PARAM");
                // IDs run from tap0Level to tap9Level, while withRandomTaps() numbers taps 1 to 8,
                // so the flood mixes many repeats with unknown IDs.
                p->setAttribute ("id", "tap" + juce::String (random.nextInt (10)) + "Level");
                p->setAttribute ("value", random.nextDouble());
            }
            break;
        case 7: // huge text
            if (auto* p = pickParam())
                p->setAttribute ("id", juce::String::repeatedString ("tap", 10000 + random.nextInt (100000)));
            break;
        default: // no children at all
            root.deleteAllChildElements();
            break;
    }
}
} // namespace

std::optional<Values> read (const juce::MemoryBlock& block)
{
    // The root is compared without regard to case, as the plug-in does when it restores (its tree
    // then keeps the restored document's spelling for later saves).
    const auto document = documentOf (block);
    if (document == nullptr || !document->hasTagName ("PARAMETERS"))
        return std::nullopt;

    Values values;
    values.parameters = entriesOf (*document, false);
    // Only the first tap element is read. Without one the taps stay empty, and the result still
    // counts as a valid state.
    if (auto* taps = document->getChildByName (tapStatesTag))
        values.taps = entriesOf (*taps, true);
    return values;
}

// A block that cannot be parsed comes back unchanged.
juce::MemoryBlock withRandomTaps (const juce::MemoryBlock& block, juce::Random& random)
{
    auto document = documentOf (block);
    if (document == nullptr)
        return block;

    // Every old tap element goes first, so that exactly one remains, added as the last child of
    // the root.
    document->deleteAllChildElementsWithTagName (tapStatesTag);
    auto* taps = document->createNewChildElement (tapStatesTag);
    for (int tap = 1; tap <= 8; ++tap)
    {
        // Times are rounded to float before being written, so the text stands for a value that a
        // float holds exactly. Pan maps 0..1 to -1..1: a draw of 0.25 gives -0.5.
        const std::pair<const char*, double> fields[] = {
            { "Enabled", random.nextBool() ? 1.0 : 0.0 },
            { "TimeMs", (double)(float)(1500.0 * random.nextDouble()) },
            { "Level", (double)random.nextFloat() },
            { "Pan", (double)(2.0f * random.nextFloat() - 1.0f) },
        };
        for (const auto& [suffix, value] : fields)
        {
            auto* param = taps->createNewChildElement ("PARAM");
            param->setAttribute ("id", "tap" + juce::String (tap) + suffix);
            param->setAttribute ("value", value);
        }
    }
    return blockOf (*document);
}

// The good block must hold at least the 8 header bytes, since one case copies them unconditionally
// and others draw a position below its size.
juce::MemoryBlock damaged (const juce::MemoryBlock& good, juce::Random& random)
{
    switch (random.nextInt (6))
    {
        case 0: return randomBytes (random, 4096);
        case 1: // a good header around anything
        {
            // The first 8 bytes are the envelope's marker and its length field, so the length kept
            // here is that of the good text, not of the random payload.
            juce::MemoryBlock block (good.getData(), 8);
            const auto payload = randomBytes (random, 4096);
            block.append (payload.getData(), payload.getSize());
            return block;
        }
        case 2: // bits flipped
        {
            auto block = good;
            // Makes 1 to 20 flips. The same bit drawn twice returns to its old value.
            for (int i = 1 + random.nextInt (20); i > 0; --i)
                block[random.nextInt ((int)block.getSize())] ^= (char)(1 << random.nextInt (8));
            return block;
        }
        case 3: // cut short
            // The new length is 0 to size - 1, so at least the last byte is lost.
            return { good.getData(), (size_t)random.nextInt ((int)good.getSize()) };
        case 4: // a length field that lies
        {
            auto block = good;
            // The envelope adds 9 bytes to the text: the 8 of the header and a closing zero. For a
            // block of 1000 bytes the true length is 991, so size - 10 gives 990, one too few, and
            // the full size claims 9 too many.
            const juce::int32 lengths[] = { 0,
                                            -1,
                                            -100000,
                                            std::numeric_limits<juce::int32>::max(),
                                            std::numeric_limits<juce::int32>::min(),
                                            (juce::int32)good.getSize(),
                                            (juce::int32)good.getSize() - 10,
                                            1 };
            // The field is stored little-endian in bytes 4 to 7, hence the swap on big-endian
            // machines; the marker before it stays intact.
            const auto length = juce::ByteOrder::swapIfBigEndian (lengths[random.nextInt ((int)std::size (lengths))]);
            block.copyFrom (&length, 4, 4);
            return block;
        }
        default:
        {
            auto document = documentOf (good);
            if (document == nullptr)
                return good;
            damageDocument (*document, random);
            // Wrapping the document again gives it a correct header, so the damage gets past the
            // envelope and reaches the code that reads the elements.
            return blockOf (*document);
        }
    }
}
} // namespace PluginStateBlock
