#include "Core/OutsideXml.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace OutsideXml
{
namespace
{
bool isXmlSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Builds the document as the framework's elements while expat reads it. The framework's element
// appends a child only after walking its siblings, so each open element collects its children
// and takes them all at once when it closes.
class TreeBuilder
{
public:
    std::unique_ptr<juce::XmlElement> read (const char* text, size_t numBytes)
    {
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> owner (XML_ParserCreate ("UTF-8"),
                                                                                   &XML_ParserFree);
        if (owner == nullptr)
            return nullptr;

        parser = owner.get();
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);

        const auto status = XML_Parse (parser, text, (int)numBytes, XML_TRUE);
        // The parser is stopped on purpose once the document element is complete.
        if (refused || root == nullptr || (status != XML_STATUS_OK && XML_GetErrorCode (parser) != XML_ERROR_ABORTED))
            return nullptr;
        return std::move (root);
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        std::string text;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    // Expat may still report an event or two after being stopped; they are not part of the tree.
    bool stopped() const { return refused || root != nullptr; }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    // Text between elements becomes a text element, as the framework's parser makes one, unless it
    // is only white space.
    static void takeText (OpenElement& element)
    {
        auto& text = element.text;
        if (std::any_of (text.begin(), text.end(), [] (char c) { return !isXmlSpace (c); }))
            element.children.push_back (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int)text.size()))));
        text.clear();
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);
        if (self.stopped())
            return;
        if ((int)self.openElements.size() >= maxDepth)
            return self.refuse();

        auto numAttributes = 0;
        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;
        if (numAttributes > maxAttributes)
            return self.refuse();

        if (!self.openElements.empty())
            self.takeText (self.openElements.back());

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (auto i = 0; i < numAttributes; ++i)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));
        self.openElements.push_back ({ std::move (element), {}, {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);
        if (self.stopped())
            return;
        auto& closing = self.openElements.back();
        self.takeText (closing);
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());

        auto element = std::move (closing.element);
        self.openElements.pop_back();
        if (!self.openElements.empty())
        {
            self.openElements.back().children.push_back (std::move (element));
            return;
        }

        self.root = std::move (element);
        XML_StopParser (self.parser, XML_FALSE);
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& self = of (userData);
        if (!self.stopped() && !self.openElements.empty())
            self.openElements.back().text.append (text, (size_t)length);
    }

    // Entities can be declared only inside a document type declaration, so refusing the
    // declaration refuses them all, expansion bombs included.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    XML_Parser parser = nullptr;
    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};

// The bytes followed by zeros, as many as the longest UTF-8 sequence, so that the framework's text
// functions stop inside the copy whatever the bytes' last sequence claims.
juce::MemoryBlock paddedCopy (const void* data, size_t numBytes)
{
    constexpr size_t padding = 8;
    juce::MemoryBlock copy (numBytes + padding, true);
    if (numBytes > 0)
        copy.copyFrom (data, 0, numBytes);
    return copy;
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr)
        return nullptr;
    if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, numBytes)))
        numBytes = (size_t)(zero - bytes);
    if (numBytes == 0 || numBytes > maxBytes)
        return nullptr;
    return TreeBuilder().read (bytes, numBytes);
}

juce::String decodeText (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};
    const auto clamped = std::min (numBytes, (size_t)std::numeric_limits<int>::max() - 16);
    const auto copy = paddedCopy (data, clamped);
    return juce::String::createStringFromData (copy.getData(), (int)clamped);
}
} // namespace OutsideXml
