// The translation table: everything translatable in a program or in one of
// its translation modules, as rows of an in-memory data set. One row per
// translatable form property (its dotted path, the property's name, the
// parsed property) and one per named resource string (its name, the type
// "resourcestring", its string ID), each with its current text, a reference
// text, a translator's comment and a translated flag.
//
// Invariants:
//  - Posting an edited row writes its text through into the parsed form or
//    the string tables in memory; Save writes those, the comments and the
//    flags into the module in one update that is committed only when every
//    step succeeded, so a failed save leaves the module as it was.
//  - A table opened on the program file itself is read-only and cannot be saved.
//  - Property references in rows are valid only until the next Init.
#pragma once

#include "OrvDataSet.h"
#include "OrvVynDfmUtils.h"
#include "OrvVynResourceUtils.h"

#include <memory>
#include <vector>

inline constexpr WideStringView TranTypeResourceString = u"resourcestring";

class TOrvTransTable : public TOrvVarArrayDataSet {
public:
    explicit TOrvTransTable(TComponent* AOwner);
    ~TOrvTransTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the table from FileName, the program ExeName itself or one of its modules.
    void Init(const WideString& ExeName, const WideString& FileName);
    // True at once when the current row has TranID (exactly); otherwise
    // locates it without regard to case.
    bool FindTranID(const WideString& TranID);

    WideString GetQTranID();
    void SetQTranID(const WideString& Value);
    WideString GetQTranType();
    void SetQTranType(const WideString& Value);
    bool IsResourceString();
    Word GetQStringTableID();
    void SetQStringTableID(Word Value);
    TDfmProperty* GetQDfmProp();
    void SetQDfmProp(TDfmProperty* Value);
    WideString GetQRefValue();
    void SetQRefValue(const WideString& Value);
    WideString GetQTranValue();
    void SetQTranValue(const WideString& Value);
    WideString GetQComment();
    void SetQComment(const WideString& Value);
    bool GetQTranslated();
    void SetQTranslated(bool Value);

    // Takes the translations of Source: translated rows with their comments
    // (and the flag when MarkTranslated), and the canonical format form of
    // untranslated resource strings.
    void ImportTranslation(TOrvTransTable* Source, bool MarkTranslated);
    // Takes Source's texts as reference texts, matched by TranID; the
    // modified flag stays as it was, so this never makes a save necessary.
    void ImportReferenceValues(TOrvTransTable* Source);
    // Writes the module; with MarkChangedAsTranslated every row whose text
    // differs from its reference is marked translated first.
    void Save(bool MarkChangedAsTranslated);

    const WideString& FileName() const { return FFileName; }
    bool IsExe() const { return FIsExe; }
    bool Modified() const { return FModified; }
    bool SuspendFormatCheck() const { return FSuspendFormatCheck; }
    void SetSuspendFormatCheck(bool Value) { FSuspendFormatCheck = Value; }

protected:
    void InternalInitFieldDefs() override;
    void DoAfterOpen() override;
    void DoOnNewRecord() override;
    void DoBeforePost() override;
    void InternalPost() override;

private:
    TField* Field(WideStringView Name) const { return FieldByName(Name); }
    void AddRow(const WideString& TranID, const WideString& TranType, int Reference, const WideString& Text,
                TOrvStringList& Comments, TOrvStringList& Translated);

    TDfmForms FForms;
    std::vector<TDfmProperty*> FProperties;
    TOrvStringTables FStringTables;
    WideString FFileName;
    bool FIsExe = false;
    bool FModified = false;
    bool FSuspendFormatCheck = false;
    bool FFilling = false;
};
