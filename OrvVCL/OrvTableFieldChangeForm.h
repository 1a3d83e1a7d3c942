// Setting one field of every row of a contact group at once: the dialog in
// which the user picks the field (by its display name) and types or picks
// the value, and the change itself.
//
// The change runs in one transaction: every row is edited and posted through
// the table's own rules, and a refused post or a cancel from the progress
// window rolls all of it back, so the group is never left half changed.
#pragma once

#include "OrvComboBoxQV.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TField;
class TOrvTable;

class TOrvTableFieldChangeForm : public TOrvVynForm {
public:
    explicit TOrvTableFieldChangeForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Offers the display names of Table's fields, without the fields that
    // imports leave out and without the key.
    void SetGroupTable(TOrvTable* Table);
    TOrvTable* GroupTable() const { return FGroupTable; }
    // The field whose display name (or name) is in FieldNameBox; raises the
    // data set's "Field '%s' not found" for a name that matches none.
    TField* ChosenField() const;
    // ValueBox's text as SQL wants it for the chosen field.
    WideString ValueText() const;

    void FieldNameBoxChange(TObject* Sender);

    TOrvLabel* FieldNameLabel = nullptr;
    TOrvComboBoxQV* FieldNameBox = nullptr;
    TOrvLabel* ValueLabel = nullptr;
    TOrvComboBoxQV* ValueBox = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    TOrvTable* FGroupTable = nullptr;
    TField* FValueBoxField = nullptr;
};

// Asks for a field and a value, confirms, and sets the field on every row
// of GroupTable (SetGroupField). Does nothing when the user cancels.
void PromptForGroupFieldChange(TOrvTable* GroupTable);

// Edits every row of GroupTable, sets Field from ValueText and posts, under
// a progress window titled Caption that offers Cancel. All rows change or,
// on a cancel or a failed post, none: the error (the silent abort for a
// cancel) passes on after the rollback, and the table shows the stored rows.
void SetGroupField(TOrvTable* GroupTable, TField* Field, const WideString& ValueText, const WideString& Caption);
