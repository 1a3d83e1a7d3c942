// The text-form parser and renderer of the translation framework.
//
// A form in a module is a binary form stream. To edit its texts it is turned
// into the text form (the class library's converter), parsed into a tree of
// objects and properties, edited property by property as plain user text,
// rendered back to text and converted back to a binary stream.
//
// Invariant: the parser is exact. Parsing and rendering a converter text
// gives that text character for character; a form whose text cannot be
// rendered back so is refused (with the two texts written to the temporary
// folder for whoever looks into it) and never written.
#pragma once

#include "OrvClasses.h"
#include "ResourceFiles.h"

#include <functional>
#include <memory>
#include <vector>

class TDfmForm;
class TDfmProperty;

class TDfmObject : public TObject {
public:
    TDfmObject(TDfmForm* Form, TDfmObject* NamingParent, int Level);
    ~TDfmObject() override;

    TDfmForm* Form() const { return FForm; }
    TDfmObject* NamingParent() const { return FNamingParent; }
    int Level() const { return FLevel; }
    const WideString& FullName() const { return FFullName; }
    // object, inherited or inline; empty for a collection item.
    const WideString& Kind() const { return FKind; }
    // "item" for a collection item.
    const WideString& Name() const { return FName; }
    const WideString& ClassName() const { return FClassName; }
    const std::vector<std::unique_ptr<TDfmProperty>>& Properties() const { return FProperties; }
    const std::vector<std::unique_ptr<TDfmObject>>& Children() const { return FChildren; }

    // The rendered text of the object and everything below it, lines ended by CR LF.
    WideString Text() const;

protected:
    friend class TDfmParser;
    TDfmForm* FForm;
    TDfmObject* FNamingParent;
    int FLevel;
    WideString FFullName, FKind, FName, FClassName;
    std::vector<std::unique_ptr<TDfmProperty>> FProperties;
    std::vector<std::unique_ptr<TDfmObject>> FChildren;
};

class TDfmForm : public TDfmObject {
public:
    TDfmForm();
    ~TDfmForm() override;

    // Reads the data resource ResourceName of Module, parses it and checks
    // that it renders back exactly; appends every parsed property to Properties.
    void InitializeToForm(HMODULE Module, const WideString& ResourceName, std::vector<TDfmProperty*>* Properties);
    // Parses a form text (lines ended by CR LF or LF) and checks the render.
    void InitializeToText(const WideString& Text, std::vector<TDfmProperty*>* Properties);
    // Parses without the render check.
    void Parse(const WideString& Text, std::vector<TDfmProperty*>* Properties);

    // The form's translatable properties, each prefixed with the form's name
    // and a dot, sorted; null when the form text has none.
    TOrvStringList* TranslatableProps() const { return FTranslatableProps.get(); }
    // The classes of the frames placed inline on the form; null when none.
    TOrvStringList* InlineClasses() const { return FInlineClasses.get(); }
    const WideString& ResourceName() const { return FResourceName; }

private:
    friend class TDfmParser;
    std::unique_ptr<TOrvStringList> FTranslatableProps;
    std::unique_ptr<TOrvStringList> FInlineClasses;
    WideString FResourceName;
};

class TDfmProperty : public TObject {
public:
    TDfmProperty(TDfmObject* Owner, const WideString& Name, const WideString& Value);
    ~TDfmProperty() override;

    TDfmObject* Owner() const { return FOwner; }
    WideString FullName() const { return FOwner->FullName() + u"." + FName; }
    const WideString& Name() const { return FName; }
    // The value exactly as in the form text; the lines of a value that spans
    // several joined by CR LF.
    const WideString& Value() const { return FValue; }
    const std::vector<std::unique_ptr<TDfmObject>>& Items() const { return FItems; }

    // The value as the user sees it, and back, through the conversion
    // registered for the property's name; a property without one raises
    // "Property can not be converted for : " and its name.
    WideString GetUserText() const;
    void SetUserText(const WideString& Text);

private:
    friend class TDfmParser;
    friend class TDfmObject;
    TDfmObject* FOwner;
    WideString FName;
    WideString FValue;
    std::vector<std::unique_ptr<TDfmObject>> FItems;
};

using TDfmForms = std::vector<std::unique_ptr<TDfmForm>>;

// Every form resource of Module, parsed, with all their properties in order.
// A flash message names FileName while it works.
void GetDfmObjects(HMODULE Module, const WideString& FileName, TDfmForms& Forms, std::vector<TDfmProperty*>& Properties);
// Writes every form back as a binary form stream under the name it was read from.
void UpdateResourceFromDfmObjects(HUPDATE Update, const TDfmForms& Forms);

// The conversions between a property's value text and its user text, by
// property name (without regard to case).
struct TDfmPropConversion {
    // ValueToUser reads a value; UserToValue writes one for a property of
    // an object at the given level.
    std::function<WideString(const WideString& Value)> ValueToUser;
    std::function<WideString(const WideString& Text, int OwnerLevel)> UserToValue;
};
void RegisterDfmPropConversion(const WideString& PropertyName, const TDfmPropConversion& Conversion);
const TDfmPropConversion* FindPropConversion(const WideString& PropertyName);

// The text form's string syntax: quoted pieces with doubled quotes, #n codes,
// pieces joined by "+" across lines. Malformed text raises EOrvInternalError.
WideString DfmStringToText(const WideString& Value);
// The text form's writing rule for a string value of a property of an object
// at OwnerLevel: 64 characters a line, a long text starting on a new line.
WideString TextToDfmString(const WideString& Text, int OwnerLevel);
// The strings of a list value "( 'a' 'b' )".
std::vector<WideString> DfmStringListToTexts(const WideString& Value);
