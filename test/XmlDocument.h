#ifndef VORNAPPLESEED_TEST_XML_DOCUMENT_H
#define VORNAPPLESEED_TEST_XML_DOCUMENT_H

// XML files read back by Debian's expat (libexpat1-dev), a conforming XML 1.0 parser that refuses
// any document that is not well-formed, as appleseed's own reader does: a file that reads here
// holds exactly the elements, attributes, texts and comments that any XML reader sees in it.
// Like TestFolder.h it needs nothing of the project, so that the bundled appleseed layer's tests
// share it with the library's.

#include <expat.h>

#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace TestUtils
{

struct XmlElement
{
    std::string name;
    // In the order the file gives them, values with their references resolved.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The character data directly inside the element, joined.
    std::string text;
    std::vector<XmlElement> children;

    // The value of attribute `key`, or null.
    const std::string* attribute(const std::string& key) const
    {
        for (const auto& item : attributes)
        {
            if (item.first == key)
            {
                return &item.second;
            }
        }
        return nullptr;
    }

    // The value of attribute `key`, or "" when it has none.
    std::string get(const std::string& key) const
    {
        const std::string* value = attribute(key);
        return value ? *value : std::string();
    }

    std::vector<std::string> attributeNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : attributes)
        {
            names.push_back(item.first);
        }
        return names;
    }

    std::vector<const XmlElement*> childrenNamed(const std::string& childName) const
    {
        std::vector<const XmlElement*> found;
        for (const XmlElement& child : children)
        {
            if (child.name == childName)
            {
                found.push_back(&child);
            }
        }
        return found;
    }

    // The first child named `childName`, or null.
    const XmlElement* child(const std::string& childName) const
    {
        for (const XmlElement& element : children)
        {
            if (element.name == childName)
            {
                return &element;
            }
        }
        return nullptr;
    }

    std::vector<std::string> childNames() const
    {
        std::vector<std::string> names;
        for (const XmlElement& element : children)
        {
            names.push_back(element.name);
        }
        return names;
    }
};

struct XmlDocument
{
    // Empty when the document is well-formed; else expat's message and where.
    std::string error;
    // From the XML declaration.
    std::string version;
    std::string encoding;
    // Every comment's text, in order.
    std::vector<std::string> comments;
    XmlElement root;
};

namespace XmlDetail
{

struct Builder
{
    XmlDocument* document;
    // The open elements, innermost last: the root and then its descendants' addresses in their
    // parents' child lists (stable while their parents take no new child, which holds for open
    // ones).
    std::vector<XmlElement*> open;
    bool started = false;
};

inline void startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Builder& builder = *static_cast<Builder*>(data);
    XmlElement* element;
    if (!builder.started)
    {
        builder.started = true;
        element = &builder.document->root;
    }
    else
    {
        builder.open.back()->children.emplace_back();
        element = &builder.open.back()->children.back();
    }
    element->name = name;
    for (size_t i = 0; attributes[i] != nullptr; i += 2)
    {
        element->attributes.emplace_back(attributes[i], attributes[i + 1]);
    }
    builder.open.push_back(element);
}

inline void endElement(void* data, const XML_Char*)
{
    static_cast<Builder*>(data)->open.pop_back();
}

inline void characters(void* data, const XML_Char* text, int length)
{
    Builder& builder = *static_cast<Builder*>(data);
    if (!builder.open.empty())
    {
        builder.open.back()->text.append(text, size_t(length));
    }
}

inline void comment(void* data, const XML_Char* text)
{
    static_cast<Builder*>(data)->document->comments.push_back(text);
}

inline void declaration(void* data, const XML_Char* version, const XML_Char* encoding, int)
{
    XmlDocument& document = *static_cast<Builder*>(data)->document;
    document.version = version ? version : "";
    document.encoding = encoding ? encoding : "";
}

struct ParserReleaser
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace XmlDetail

// Parses `text` whole; `error` says why a document is not well-formed.
inline XmlDocument parseXml(const std::string& text)
{
    XmlDocument document;
    XmlDetail::Builder builder{&document, {}, false};
    const std::unique_ptr<XML_ParserStruct, XmlDetail::ParserReleaser> parser(
        XML_ParserCreate(nullptr));
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &XmlDetail::startElement, &XmlDetail::endElement);
    XML_SetCharacterDataHandler(parser.get(), &XmlDetail::characters);
    XML_SetCommentHandler(parser.get(), &XmlDetail::comment);
    XML_SetXmlDeclHandler(parser.get(), &XmlDetail::declaration);
    if (XML_Parse(parser.get(), text.data(), int(text.size()), XML_TRUE) == XML_STATUS_ERROR)
    {
        document.error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) +
                         " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get()));
    }
    return document;
}

// The numbers of an element's text (a <matrix>, a colour's <values>), separated by spaces and line
// breaks, each read as a T by the standard library (std::from_chars, which reads every text a
// correct writer writes back to its value); false, with the numbers read so far, at anything
// else.
template <typename T>
bool readNumbers(const std::string& text, std::vector<T>& numbers)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end)
    {
        if (*p == ' ' || *p == '\n')
        {
            ++p;
            continue;
        }
        T value;
        const std::from_chars_result result = std::from_chars(p, end, value);
        if (result.ec != std::errc())
        {
            return false;
        }
        numbers.push_back(value);
        p = result.ptr;
    }
    return true;
}

inline std::string readTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline XmlDocument parseXmlFile(const std::string& path)
{
    return parseXml(readTextFile(path));
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_XML_DOCUMENT_H
