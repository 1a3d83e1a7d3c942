// How the Unicode layer's wide properties are stored in form streams.
//
// The class library stores a wide text in its own form (TWriter); besides it,
// for readers that only know byte strings, a text with a character above
// U+007F gets a companion property in UTF-7, named after the property with
// "_UTF7". Older streams hold a companion named with "W" (UTF-8); both
// companions are read and dropped, since the property itself carries the
// value. Wide string lists (TOrvStrings::DefineProperties, defined here) are
// stored as "WideStrings" with the same "_UTF7" companion, and also read from
// "Strings" (the class library's byte-string list) and "WideStringsW".
#pragma once

#include "Filer.h"

// Defines the companions of every published wide-string and wide-character
// property of Instance. Called by every Unicode control, action and form from
// its DefineProperties, after the inherited definitions.
void OrvPersistent_AfterInherited_DefineProperties(TFiler* Filer, TPersistent* Instance);

// The companions of one wide-string property P: "PW" (read only, dropped) and
// "P_UTF7", written when P is stored, differs from the ancestor's P, is not
// empty and is not plain ASCII.
class TOrvWideStringPropertyFiler : public TObject {
public:
    void DefineProperties(TFiler* Filer, TPersistent* Instance, const TPropInfo& Prop);

private:
    bool HasData(TFiler* Filer) const;

    TPersistent* FInstance = nullptr;
    const TPropInfo* FPropInfo = nullptr;
};

// The companions of one wide-character property P: "PW", the character as a
// wide string, written when P is stored, differs from the ancestor's and (for
// a component writer) is not at its default; "P_UTF7" is read only and dropped.
class TOrvWideCharPropertyFiler : public TObject {
public:
    void DefineProperties(TFiler* Filer, TPersistent* Instance, const TPropInfo& Prop);

private:
    bool HasData(TFiler* Filer) const;
    // A one-character text (byte strings through the conversion code page);
    // more than one character raises EReadError "Invalid property value".
    void ReadData(TReader* Reader);

    TPersistent* FInstance = nullptr;
    const TPropInfo* FPropInfo = nullptr;
};
