// The "Gift Details" dialog: one gift with its organisation's details, whose
// date, amount, appeal and web status the user may change. It edits a
// TGiftRec, so stored gifts, new gifts of a contact and downloaded gifts not
// stored yet go through the same dialog; the gift table's post rules still
// apply when a record reaches the table.
//
// Invariants kept while the dialog shows:
//  - "Available on Web" and "Personal gift" are never both checked, and a
//    gift the organisation reported (with an OrgDonationID) keeps both as
//    they came.
//  - NotAvailPanel shows exactly when neither box is checked,
//    PersonallyRcvdPanel exactly when "Personal gift" is.
#pragma once

#include "Currency.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvAppealTable;
class TOrvCoreGiftTable;
class TOrvGiftTable;
class TOrvOrgTable;

// One gift as the dialog edits it.
struct TGiftRec {
    Integer ContactID = 0;
    TOrvDate GiftDate = 0;
    Currency Amount;
    bool PersonallyReceived = false;
    Integer AppealID = 0; // 0: none
    Currency AppealAmount;
    bool AvailableOnWeb = false;
    WideString OrgDonationID; // empty: not reported by the organisation
    Integer OrganizationID = 0; // 0: none
    WideString OrgAccountID;
    WideString OrgAccountName;
    WideString OrgDesignationID;
    WideString OrgMotivationID;
};

// Everything zero or empty, dated today and available on the web.
void GetDefaultGiftRec(TGiftRec& Rec);
// The current gift row; the gift table needs its contact table.
void ApplyGiftTableToGiftRec(TOrvGiftTable* Gifts, TGiftRec& Rec);
// Writes what the dialog edits (date, amount, personal, appeal, appeal
// amount, web) into the current row, which must be editing or inserting.
void ApplyGiftRecToGiftTable(const TGiftRec& Rec, TOrvCoreGiftTable* Gifts);

class TOrvGiftEditForm : public TOrvVynForm {
public:
    explicit TOrvGiftEditForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows Rec; with DateAndAmountEditable false the date and the amount
    // are read-only.
    void Prepare(const TGiftRec& Rec, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                 bool DateAndAmountEditable);
    // The record as OK left it.
    const TGiftRec& GiftRec() const { return FRec; }

    void WebCheckClick(TObject* Sender);
    void PersonalCheckClick(TObject* Sender);
    void AppealBoxChange(TObject* Sender);
    void SetupAppealsBtnClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);

    TOrvLabel* ContactLabel = nullptr;
    TOrvEdit* ContactEdit = nullptr;
    TOrvLabel* DateLabel = nullptr;
    TOrvDateTimePicker* DatePicker = nullptr;
    TOrvLabel* AmountLabel = nullptr;
    TOrvEdit* AmountEdit = nullptr;
    TOrvCheckBox* PersonalCheck = nullptr;
    TOrvCheckBox* WebCheck = nullptr;
    TOrvLabel* AppealLabel = nullptr;
    TOrvComboBox* AppealBox = nullptr;
    TOrvEdit* AppealAmountEdit = nullptr;
    TOrvButton* SetupAppealsBtn = nullptr;
    TOrvLabel* AppealNoteLabel = nullptr;
    TOrvGroupBox* OrgBox = nullptr;
    TOrvImage* LogoImage = nullptr;
    TOrvLabel* NoLogoLabel = nullptr;
    TOrvLabel* DonationIDLabel = nullptr;
    TOrvEdit* DonationIDEdit = nullptr;
    TOrvLabel* AccountIDLabel = nullptr;
    TOrvEdit* AccountIDEdit = nullptr;
    TOrvLabel* AccountNameLabel = nullptr;
    TOrvEdit* AccountNameEdit = nullptr;
    TOrvLabel* DesignationLabel = nullptr;
    TOrvEdit* DesignationEdit = nullptr;
    TOrvLabel* MotivationLabel = nullptr;
    TOrvEdit* MotivationEdit = nullptr;
    TOrvPanel* PersonallyRcvdPanel = nullptr;
    TOrvLabel* PersonalTitleLabel = nullptr;
    TOrvLabel* PersonalInfoLabel = nullptr;
    TOrvPanel* NotAvailPanel = nullptr;
    TOrvLabel* NotAvailTitleLabel = nullptr;
    TOrvLabel* NotAvailInfoLabel = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    void FillAppeals();
    void ShowOrganization();
    void UpdatePanels();
    void UpdateAppealNote();

    TGiftRec FRec;
    TOrvAppealTable* FAppeals = nullptr;
    TOrvOrgTable* FOrganizations = nullptr;
};

// Shows Rec in the dialog; true with the edited record on OK.
bool EditThisGiftRec(TGiftRec& Rec, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                     bool DateAndAmountEditable);
// Edits the current gift row; OK edits, applies and safe-posts it.
void EditThisGift(TOrvGiftTable* Gifts, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                  bool DateAndAmountEditable);
// A new gift of ContactID, date and amount editable; OK appends it.
void PromptForNewGift(Integer ContactID, TOrvGiftTable* Gifts, TOrvAppealTable* Appeals,
                      TOrvOrgTable* Organizations);
