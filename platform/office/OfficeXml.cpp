/*
 * Wraps libxml2 for the office code: bytes become an owned document tree, small helpers search it
 * by namespace and local name, and the serializers turn it back into text. Strings that libxml2
 * allocates are copied into std::string and freed here, so callers have only the tree to manage.
 */
#include "OfficeXml.h"

#include "SysUtils.h"
#include "UnicodeText.h"

#include <libxml/parser.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <climits>
#include <cstring>

TXmlDocPtr ParseXmlPart(std::string_view Bytes, std::string_view PartName)
{
    // xmlReadMemory takes its length as an int, so a larger size would be cut by the cast below.
    if (Bytes.size() > INT_MAX)
        throw Exception(u"The document's part " + Utf8ToUtf16(PartName) + u" is too large");
    TXmlDocPtr Doc(xmlReadMemory(Bytes.data(), static_cast<int>(Bytes.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!Doc || !xmlDocGetRootElement(Doc.get()))
        throw Exception(u"The document's part " + Utf8ToUtf16(PartName) + u" is not well-formed XML");
    return Doc;
}

std::string SerializeXml(xmlDoc* Doc)
{
    xmlChar* Text = nullptr;
    int Size = 0;
    xmlDocDumpMemoryEnc(Doc, &Text, &Size, "UTF-8");
    if (!Text)
        throw Exception(u"A document part could not be written: out of memory");
    // The length comes from Size, and the buffer belongs to libxml2's allocator, hence xmlFree.
    std::string Result(reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Size));
    xmlFree(Text);
    return Result;
}

std::string SerializeXmlNode(xmlDoc* Doc, xmlNode* Node)
{
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> Buffer(xmlBufferCreate(), xmlBufferFree);
    if (!Buffer || xmlNodeDump(Buffer.get(), Doc, Node, 0, 0) < 0)
        throw Exception(u"A document part could not be written: out of memory");
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(Buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(Buffer.get())));
}

bool IsXmlElement(const xmlNode* Node, const char* Uri, const char* Name)
{
    // The namespace is compared by its URI, so the prefix a document chose does not matter; an
    // element without a namespace does not match.
    return Node && Node->type == XML_ELEMENT_NODE && Node->ns && Node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(Node->ns->href), Uri) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(Node->name), Name) == 0;
}

xmlNode* FirstXmlChild(xmlNode* Parent, const char* Uri, const char* Name)
{
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child; Child = Child->next)
        if (IsXmlElement(Child, Uri, Name))
            return Child;
    return nullptr;
}

std::string XmlAttribute(const xmlNode* Node, const char* Uri, const char* Name)
{
    // A null Uri asks for an attribute in no namespace, as unprefixed attributes are.
    xmlChar* Value = xmlGetNsProp(Node, XmlChars(Name), Uri ? XmlChars(Uri) : nullptr);
    if (!Value)
        return {};
    std::string Result(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Result;
}

std::string XmlText(const xmlNode* Node)
{
    xmlChar* Value = xmlNodeGetContent(Node);
    if (!Value)
        return {};
    std::string Result(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Result;
}

bool SameNameIgnoringCase(WideStringView A, WideStringView B)
{
    UErrorCode Status = U_ZERO_ERROR;
    // ICU also returns 0 when it fails, so the status is checked before that counts as equal.
    return u_strCaseCompare(A.data(), static_cast<int32_t>(A.size()), B.data(), static_cast<int32_t>(B.size()),
                            U_FOLD_CASE_DEFAULT, &Status) == 0 &&
           U_SUCCESS(Status);
}
