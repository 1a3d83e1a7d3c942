// The "Log History" dialog and the ways into it: a new entry for one
// contact or for the whole current group, the edit of one entry, and a
// phone call dialled and then logged. A new entry logged "Done" is followed
// by the phase check.
#pragma once

#include "OrvCommonControls.h"
#include "OrvHistoryTable.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvCoreContactTable;
class TOrvFilteredContactTable;
class TOrvZelDatabase;

class TOrvHistoryForm : public TOrvVynForm {
public:
    explicit TOrvHistoryForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the lists from the database's tables and shows the record.
    void Prepare(TOrvZelDatabase* Database, const WideString& DisplayName, const THistoryRec& Rec);
    // The dialog's values over Rec.
    void ReadBack(THistoryRec& Rec) const;
    bool Changed() const { return FChanged; }

    void FormCreate(TObject* Sender);
    void AnyItemChange(TObject* Sender);
    void SelectDescBtnClick(TObject* Sender);
    void WhenTimeExit(TObject* Sender);
    void NowButtonClick(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void SetupAppealsBtnClick(TObject* Sender);

    TOrvLabel* TaskTypeLabel = nullptr;
    TOrvComboBox* TaskTypeCombo = nullptr;
    TOrvLabel* NameLabel = nullptr;
    TOrvEdit* NameEdit = nullptr;
    TOrvLabel* ResultLabel = nullptr;
    TOrvComboBox* HistoryResultCombo = nullptr;
    TOrvLabel* WhenLabel = nullptr;
    TOrvDateTimePicker* WhenDate = nullptr;
    TOrvEdit* WhenTime = nullptr;
    TOrvButton* NowButton = nullptr;
    TOrvLabel* DescLabel = nullptr;
    TOrvEdit* ReasonEdit = nullptr;
    TOrvButton* SelectDescBtn = nullptr;
    TOrvLabel* NotesLabel = nullptr;
    TOrvMemo* Notes = nullptr;
    TOrvLabel* AppealLabel = nullptr;
    TOrvComboBox* AppealCombo = nullptr;
    TOrvButton* SetupAppealsBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    void FillAppeals();
    // False, after the error message, for a time text that does not parse.
    bool CheckTime();

    TOrvZelDatabase* FDatabase = nullptr;
    bool FChanged = false;
};

// Shows Rec; true when OK closed the dialog (Rec then holds its values).
bool PromptForHistoryRec(TOrvZelDatabase* Database, const WideString& DisplayName, THistoryRec& Rec);
void PromptLogHistoryForContact(TOrvZelDatabase* Database, Integer ContactID, Integer TaskTypeID);
void PromptGroupLogHistoryForContacts(TOrvZelDatabase* Database, TOrvFilteredContactTable* Group);
bool PromptEditHistoryItem(TOrvZelDatabase* Database, Integer HistoryID);
// Dials PhoneNumber (the contact's main phone when empty) and then logs the
// call; "Phone number required." when there is no number at all.
void MakePhoneCallToContact(TOrvZelDatabase* Database, TOrvCoreContactTable* Contact, const WideString& Comment,
                            const WideString& PhoneNumber);
