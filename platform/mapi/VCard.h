// The vCard codec of the address-book store: one card per file, read in
// versions 4.0 and 3.0 (and the 2.1 forms that 3.0 writers still emit:
// bare TYPE parameters, quoted-printable values, a CHARSET), always written as 4.0.
//
// A card is kept as its list of content lines. Values stay in their escaped
// wire form until a caller decodes the ones it understands, so a property we
// do not know is written back exactly as it was read (apart from folding).
//
// Invariants:
//  - Parsed names of properties and parameters are upper case; values are UTF-8.
//  - WriteVCard folds lines at 75 octets without cutting a UTF-8 sequence, and
//    ParseVCard(WriteVCard(card)) gives the same properties back.
#pragma once

#include "SysTypes.h"
#include "SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

class EVCardError : public Exception {
public:
    using Exception::Exception;
};

struct TVCardParam {
    std::string Name;
    std::vector<std::string> Values;
};

struct TVCardProperty {
    std::string Group;
    std::string Name;
    std::vector<TVCardParam> Params;
    // The value as written on the wire, escapes included.
    std::string Value;

    // The values of one parameter ("TYPE" also gathers 3.0's bare parameters), lower case.
    std::vector<std::string> ParamValues(std::string_view ParamName) const;
    const TVCardParam* FindParam(std::string_view ParamName) const;
    void SetParam(std::string_view ParamName, std::vector<std::string> Values);
};

struct TVCard {
    std::vector<TVCardProperty> Properties;

    // The first property of that name, or nullptr.
    TVCardProperty* Find(std::string_view Name);
    const TVCardProperty* Find(std::string_view Name) const;
    void RemoveAll(std::string_view Name);
    // Replaces the first property of that name (keeping its parameters), or appends one.
    TVCardProperty& Put(std::string_view Name);
};

// Raises EVCardError for anything that is not one well-formed card.
TVCard ParseVCard(std::string_view Text);
std::string WriteVCard(const TVCard& Card);

// Text values: "\n", "\,", "\;" and "\\" stand for what they escape.
WideString VCardUnescape(std::string_view Escaped);
std::string VCardEscape(WideStringView Text);
// The components of a structured value (N, ADR, ORG), split at unescaped ";".
std::vector<WideString> VCardComponents(std::string_view Escaped);
std::string VCardJoinComponents(const std::vector<WideString>& Components);
