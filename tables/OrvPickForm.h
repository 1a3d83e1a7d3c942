// The pick dialog "Choose one...": the user chooses one string of a list
// and may add, modify and delete entries on the way, through the buttons
// or the list's pop-up menu. Each entry carries its object (a list table's
// key) through every edit: a modified entry keeps it, an added one has none
// (nullptr, which a list table reads as "give it a new key").
//
// Add and Modify ask through the input query, Delete through a Yes/No/Cancel
// message (OrvMsgDialogs.h), so the dialog's edits can be scripted.
#pragma once

#include "OrvActnList.h"
#include "OrvMenus.h"
#include "OrvVynForms.h"
#include "OrvStdCtrls.h"

class TField;

class TOrvPickForm : public TOrvVynForm {
public:
    explicit TOrvPickForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Sorted; a double-click closes the dialog with OK.
    TOrvListBox* ListBox1 = nullptr;
    TOrvButton* OKButton = nullptr;
    TOrvButton* CancelButton = nullptr;
    TOrvButton* AddButton = nullptr;
    TOrvButton* ModifyButton = nullptr;
    TOrvButton* DeleteButton = nullptr;
    TOrvAction* AddAction = nullptr;
    TOrvAction* ModifyAction = nullptr;
    TOrvAction* DeleteAction = nullptr;
    TOrvPopupMenu* PopupMenu1 = nullptr;

    void ListBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Asks for a new entry; a non-empty answer is added and selected.
    void AddActionExecute(TObject* Sender);
    // Asks for the selected entry's new text and puts it in its place.
    void ModifyActionExecute(TObject* Sender);
    // Deletes the selected entry once the user says Yes.
    void DeleteActionExecute(TObject* Sender);
    // Modify and Delete are enabled while an entry is selected.
    void SelectedItemActionUpdate(TObject* Sender);
};

// Lets the user choose from List (strings with their objects), Text selected
// when List has it. Chosen is the selected entry after OK, Text after OK
// with nothing selected and after Cancel. In both cases List becomes the
// dialog's list, with the user's additions, changes and deletions.
void PickFrom(TOrvStrings* List, const WideString& Text, WideString& Chosen);
// The same dialog as a list editor, captioned Caption when it is given,
// nothing selected: true, and List the edited list, when closed with OK;
// false, and List unchanged, when cancelled.
bool EditPickList(TOrvStrings* List, const WideString& Caption);
// PickFrom with Field's text; when the chosen text differs, Field's data set
// enters edit mode unless it is in it, and Field takes the chosen text.
void PickFromDB(TOrvStrings* List, TField* Field);
