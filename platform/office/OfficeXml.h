// The XML parts of office packages through libxml2, for this folder's .cpp
// files only (no libxml2 type leaves the folder's headers).
//
// Parsing never loads a DTD, substitutes no entity, touches no network and
// prints nothing; a part that is not well-formed raises Exception.
#pragma once

#include "SysTypes.h"

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

struct TXmlDocFree {
    void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocFree>;

// The namespace of a package's relationship parts.
inline constexpr const char* RelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Parses Bytes; PartName names the part in the error.
TXmlDocPtr ParseXmlPart(std::string_view Bytes, std::string_view PartName);
// The whole document as UTF-8 text with its declaration.
std::string SerializeXml(xmlDoc* Doc);
// One node and what it holds, as text (no declaration).
std::string SerializeXmlNode(xmlDoc* Doc, xmlNode* Node);

// Whether Node is an element of the namespace Uri with the local name Name.
bool IsXmlElement(const xmlNode* Node, const char* Uri, const char* Name);
// The first child element of that name, or nullptr.
xmlNode* FirstXmlChild(xmlNode* Parent, const char* Uri, const char* Name);
// The attribute of that namespace (nullptr for none) as text; empty when missing.
std::string XmlAttribute(const xmlNode* Node, const char* Uri, const char* Name);
// The text the node holds.
std::string XmlText(const xmlNode* Node);

inline const xmlChar* XmlChars(const char* Text) { return reinterpret_cast<const xmlChar*>(Text); }

// Whether two names are the same without regard to case (Unicode case
// folding), as the word processor compares field and property names.
bool SameNameIgnoringCase(WideStringView A, WideStringView B);
