// The "Confirm Match..." dialog: the searched contact over the list of
// candidates found for it, with the selected candidate's name and address
// below. Yes (the default, possible while a candidate is selected) answers
// mrYes, "&No Match" mrNo, "&Cancel" mrCancel.
//
// Invariant: OrvList, OrvAddressBox and OrvCityStateBox hold the candidates
// in the same order; each item of OrvList carries the candidate's contact ID
// as its object.
#pragma once

#include "FindContact.h"
#include "OrvActnList.h"
#include "OrvVynForms.h"
#include "OrvStdCtrls.h"

#include <vector>

class TFindContactForm : public TOrvVynForm {
public:
    explicit TFindContactForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows Searched (lines joined with CR LF) and lists the candidates.
    void Prepare(const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates);
    // The selected candidate's contact ID; -1 when none is selected.
    Integer SelectedContactID();

    void FormShow(TObject* Sender);
    // Shows the selected candidate in OrvMemo.
    void OrvListClick(TObject* Sender);
    // A double click on the list answers Yes.
    void OrvListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void YesActionExecute(TObject* Sender);
    void YesActionUpdate(TObject* Sender);

    TOrvLabel* FindLabel = nullptr;
    TOrvMemo* FindMemo = nullptr;
    TOrvLabel* ListLabel = nullptr;
    TOrvListBox* OrvList = nullptr;
    TOrvMemo* OrvMemo = nullptr;
    TOrvListBox* OrvAddressBox = nullptr;
    TOrvListBox* OrvCityStateBox = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* NoMatchBtn = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvActionList* ActionList = nullptr;
    TOrvAction* YesAction = nullptr;
};

// Shows the dialog modally for Searched and Candidates (see
// TConfirmMatchDialog): mrYes with the chosen contact in ContactID, mrNo, or
// mrCancel when the user cancelled or closed it.
TModalResult ShowFindContactForm(const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates,
                                 Integer& ContactID);
