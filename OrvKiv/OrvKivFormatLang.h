// The country format language: how a country writes a greeting, a full name
// and an address block, given as sections of conditions and text expressions.
//
//   [ Missing_a_FirstName ] (GivenName = ''):
//   Title and SpouseTitle + ' ' + FamilyName;
//
//   [ Default ]
//   GivenName and SpouseGivenName;
//
// A format is evaluated against a field set of name=value lines; the value of
// the first section whose condition holds is the result. Every value is a
// text: the two booleans are reserved texts that no field value carries.
// Operators apply strictly from left to right (there is no precedence), so
// conditions that combine comparisons need their parentheses.
//
// The language works on UTF-16 text throughout: quoted texts may hold any
// character, and "#" codes name any Unicode character.
//
// Every failure is an EOrvGeneralError whose message the format editor shows
// to the user; the tokeniser's messages end with " on line %d".
#pragma once

#include "OrvClasses.h"
#include "OrvSysUtils.h"

// The reserved texts of the booleans.
inline constexpr WideStringView BoolTrueStr = u"TRUE_7C97990F-7488-489A-A7FF-9601CE2CDF6C";
inline constexpr WideStringView BoolFalseStr = u"FALSE_5FFEC50C-638E-4FDF-82B5-47A727426C1A";

bool IsBool(WideStringView Value);
WideString GetBoolStr(bool Value);
// Raises "Expected True/False value." for any text that is not a boolean.
bool GetBoolVal(WideStringView Value);

// A string list used as a stack; each entry carries an integer tag in its
// object slot. Reading an empty stack raises the string list's index error.
class TStringStack : public TOrvStringList {
public:
    void Push(const WideString& S, int Tag);
    WideString Peek();
    int PeekObject();
    WideString Pop();
};

// The value of the first section of Format whose condition holds, or of the
// last section when none holds. Every section before the matching one is
// evaluated in full, so its errors are raised too.
WideString CalculateValue(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord);

// A report of every section ("[ name ]", a line break and the section's value,
// an empty line between sections), whatever the conditions give. Raises "No
// DEFAULT section at end." when the last section is not the default section.
WideString TestFormatDef(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord);

// Tests a greeting or full-name format (IsAddress false) or an address format
// against the test field set with the and-word "and". A failure is raised
// again as EOrvInternalError "Format is not in proper form: " + FormatName,
// two line breaks and the failure's message.
void TestFormat(bool IsAddress, const WideString& Format, const WideString& FormatName);

// The fields that the name formats receive, each with its own name as value.
void GetTestNameFields(TOrvStrings& Fields);
// The fields that the address formats receive, each with its own name as value.
void GetTestAddressFields(TOrvStrings& Fields);
