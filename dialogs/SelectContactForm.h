// The "Select a contact..." dialog: one contact of a contact table found by
// typing the beginning of its file-as name.
//
// Invariant: ContactList holds the contacts' file-as names in the order of
// FSearchList, each with the contact's ID as its object, so the sorted search
// in FSearchList gives the row of ContactList. Both are sorted by the one
// collation of TOrvStringList (the locale's, without regard to case), so
// accented names sit beside their base letters and the search finds them.
#pragma once

#include "OrvActnList.h"
#include "OrvClasses.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvContactTable;
class TOrvTableLink;

class TSelectContactForm : public TOrvVynForm {
public:
    explicit TSelectContactForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The table whose contacts are listed; the list follows its changes.
    void SetContactTable(TOrvContactTable* Value);
    // The text the search edit starts with when the dialog shows.
    void SetInitialSearchText(const WideString& Value) { FInitialSearchText = Value; }
    // The chosen contact after OK; 0 before.
    Integer ContactID() const { return FContactID; }

    void FormShow(TObject* Sender);
    void SearchEditChange(TObject* Sender);
    void SearchEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ContactListClick(TObject* Sender);
    // A double click runs OK.
    void ContactListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void OkActionExecute(TObject* Sender);
    void OkActionUpdate(TObject* Sender);

    TOrvEdit* SearchEdit = nullptr;
    TOrvListBox* ContactList = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* NoMatchBtn = nullptr;
    TOrvActionList* ActionList = nullptr;
    TOrvAction* OkAction = nullptr;

private:
    void TableChanged(TObject* Sender);
    void FillList();

    TOrvTableLink* FTableLink;
    TOrvStringList FSearchList;
    WideString FInitialSearchText;
    Integer FContactID = 0;
    bool FInListClick = false;
};

// The dialog owned by Owner over Contacts; the caller sets the initial text
// when it wants one, shows it modally and frees it.
TSelectContactForm* CreateContactSelectForm(TOrvContactTable* Contacts, TComponent* Owner);
// The contact the user picks from Contacts; any answer other than OK ends
// the caller's action with the silent abort.
Integer SelectContactID(TOrvContactTable* Contacts);
