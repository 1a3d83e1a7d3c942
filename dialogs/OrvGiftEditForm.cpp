/*
 * Lets the user edit one gift in a modal dialog that works on a TGiftRec copy. EditThisGift fills
 * the record from the current row and PromptForNewGift from defaults; both write to the table only
 * after OK. Prepare must run before the form is shown, because it loads the controls and keeps the
 * two tables that the handlers use. While the dialog is open the handlers keep the check boxes,
 * panels, appeal amount and appeal note in step. OkBtnClick then turns the controls back into the
 * record.
 */
#include "OrvGiftEditForm.h"

#include "Clock.h"
#include "OrvDateCurrency.h"
#include "OrvGiftTable.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvOrgTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVListObjects.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "Graphics.h"
#include "IntegerText.h"
#include "Pictures.h"
#include "SysUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cstdint>
#include <memory>

ORV_RESOURCESTRING(OrvGiftEditForm, SNoAppeal, "<none>");
ORV_RESOURCESTRING(OrvGiftEditForm, SOrgDetails, "%s Details");
ORV_RESOURCESTRING(OrvGiftEditForm, SPendingDonationID, "(Pending)");
ORV_RESOURCESTRING(OrvGiftEditForm, SContactNotFound, "Not Found");
ORV_RESOURCESTRING(OrvGiftEditForm, SAppealMissing, "Appeal is missing.");
// The sentence comes in three parts so that the constructor can put the feature name between
// quotes: SNotAvailInfo, then SGiftInputFromWeb, then SNotAvailInfoEnd.
ORV_RESOURCESTRING(OrvGiftEditForm, SNotAvailInfo, "INFO:  You are indicating that this gift is not available via the ");
ORV_RESOURCESTRING(OrvGiftEditForm, SGiftInputFromWeb, "Gift Input from Web");
ORV_RESOURCESTRING(OrvGiftEditForm, SNotAvailInfoEnd, " feature of OrvZel.");

namespace {

// The first column of the first row, or Default when there is none. Keys
// are numbers, so they reach the SQL as such.
WideString ScalarText(TOrvZelConnection* Connection, const WideString& SQL, const WideString& Default)
{
    Variant value;
    GetSqlResultDef(Connection, SQL, Variant(Default), value);
    return VarToWideStr(value);
}

// Zero as the amount fields show it. AppealBoxChange compares field text with this, so both must
// come from the same formatting function.
WideString ZeroAmountText()
{
    return OrvZelCurrToStr(Currency());
}

} // namespace

void GetDefaultGiftRec(TGiftRec& Rec)
{
    // Starting from a fresh record clears whatever the caller's record held before.
    Rec = TGiftRec();
    Rec.GiftDate = GetOrvDate(Date());
    Rec.AvailableOnWeb = true;
}

void ApplyGiftTableToGiftRec(TOrvGiftTable* Gifts, TGiftRec& Rec)
{
    // Checked before Rec is touched, so a missing contact table raises an error and leaves the
    // record as it was.
    ForceAssigned(Gifts->GetContactTable(), u"Gift.ContactTable");
    Rec.ContactID = Gifts->GetQContactID();
    Rec.GiftDate = Gifts->GetQGiftDate();
    Rec.Amount = Gifts->GetQAmount();
    Rec.PersonallyReceived = Gifts->GetQPersonallyReceived();
    Rec.AppealID = Gifts->GetQAppealID();
    Rec.AppealAmount = Gifts->GetQAppealAmount();
    Rec.AvailableOnWeb = Gifts->GetQAvailableOnWeb();
    Rec.OrganizationID = Gifts->GetQOrganizationID();
    Rec.OrgDonationID = Gifts->GetQOrgDonationID();
    Rec.OrgMotivationID = Gifts->GetQOrgMotivationID();
    // The gift row holds only the numeric keys of its donor account and designation, while the
    // dialog shows the organisation's own identifiers, so these are looked up. A key without a
    // matching row gives empty text.
    TOrvZelConnection* connection = Gifts->GetConnection();
    const WideString account = IntToStr(Gifts->GetQDonorAccountID());
    Rec.OrgAccountID =
        ScalarText(connection, u"SELECT OrgAccountID FROM DonorAccount WHERE DonorAccountID = " + account, {});
    Rec.OrgAccountName =
        ScalarText(connection, u"SELECT OrgAccountName FROM DonorAccount WHERE DonorAccountID = " + account, {});
    Rec.OrgDesignationID = ScalarText(connection,
                                      u"SELECT OrgDesignationID FROM Designation WHERE DesignationID = " +
                                          IntToStr(Gifts->GetQDesignationID()),
                                      {});
}

// The contact and the organisation's fields are left out on purpose of the write: an edit leaves
// them as stored, and a new gift must get its contact from the caller.
void ApplyGiftRecToGiftTable(const TGiftRec& Rec, TOrvCoreGiftTable* Gifts)
{
    Gifts->SetQGiftDate(Rec.GiftDate);
    Gifts->SetQAmount(Rec.Amount);
    Gifts->SetQPersonallyReceived(Rec.PersonallyReceived);
    Gifts->SetQAppealID(Rec.AppealID);
    Gifts->SetQAppealAmount(Rec.AppealAmount);
    Gifts->SetQAvailableOnWeb(Rec.AvailableOnWeb);
}

TOrvGiftEditForm::TOrvGiftEditForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes are registered before the form is built. The static local makes this
    // happen once per process, and the comma expression ends in true only to give the variable a
    // value.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    // The control pointers are null until this call has built the form, so the label below can be
    // used only after it.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    NotAvailInfoLabel->SetCaption(WideLoadResString(&SNotAvailInfo) + u"\"" + WideLoadResString(&SGiftInputFromWeb) +
                                  u"\"" + WideLoadResString(&SNotAvailInfoEnd));
}

const TClassInfo& TOrvGiftEditForm::StaticClassInfo()
{
    using F = TOrvGiftEditForm;
    // Ties the names of controls and handlers to the class members. A control or handler added to
    // the class needs an entry here too.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvGiftEditForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"ContactLabel", &F::ContactLabel)
                                       .Field(u"ContactEdit", &F::ContactEdit)
                                       .Field(u"DateLabel", &F::DateLabel)
                                       .Field(u"DatePicker", &F::DatePicker)
                                       .Field(u"AmountLabel", &F::AmountLabel)
                                       .Field(u"AmountEdit", &F::AmountEdit)
                                       .Field(u"PersonalCheck", &F::PersonalCheck)
                                       .Field(u"WebCheck", &F::WebCheck)
                                       .Field(u"AppealLabel", &F::AppealLabel)
                                       .Field(u"AppealBox", &F::AppealBox)
                                       .Field(u"AppealAmountEdit", &F::AppealAmountEdit)
                                       .Field(u"SetupAppealsBtn", &F::SetupAppealsBtn)
                                       .Field(u"AppealNoteLabel", &F::AppealNoteLabel)
                                       .Field(u"OrgBox", &F::OrgBox)
                                       .Field(u"LogoImage", &F::LogoImage)
                                       .Field(u"NoLogoLabel", &F::NoLogoLabel)
                                       .Field(u"DonationIDLabel", &F::DonationIDLabel)
                                       .Field(u"DonationIDEdit", &F::DonationIDEdit)
                                       .Field(u"AccountIDLabel", &F::AccountIDLabel)
                                       .Field(u"AccountIDEdit", &F::AccountIDEdit)
                                       .Field(u"AccountNameLabel", &F::AccountNameLabel)
                                       .Field(u"AccountNameEdit", &F::AccountNameEdit)
                                       .Field(u"DesignationLabel", &F::DesignationLabel)
                                       .Field(u"DesignationEdit", &F::DesignationEdit)
                                       .Field(u"MotivationLabel", &F::MotivationLabel)
                                       .Field(u"MotivationEdit", &F::MotivationEdit)
                                       .Field(u"PersonallyRcvdPanel", &F::PersonallyRcvdPanel)
                                       .Field(u"PersonalTitleLabel", &F::PersonalTitleLabel)
                                       .Field(u"PersonalInfoLabel", &F::PersonalInfoLabel)
                                       .Field(u"NotAvailPanel", &F::NotAvailPanel)
                                       .Field(u"NotAvailTitleLabel", &F::NotAvailTitleLabel)
                                       .Field(u"NotAvailInfoLabel", &F::NotAvailInfoLabel)
                                       .Field(u"OkBtn", &F::OkBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"WebCheckClick", &F::WebCheckClick)
                                       .Method(u"PersonalCheckClick", &F::PersonalCheckClick)
                                       .Method(u"AppealBoxChange", &F::AppealBoxChange)
                                       .Method(u"SetupAppealsBtnClick", &F::SetupAppealsBtnClick)
                                       .Method(u"OkBtnClick", &F::OkBtnClick)
                                       .Build();
    return Info;
}

void TOrvGiftEditForm::Prepare(const TGiftRec& Rec, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                               bool DateAndAmountEditable)
{
    // Both checks come before anything is stored, so a missing table leaves the form unchanged.
    ForceAssigned(Appeals, u"AppealTable");
    ForceAssigned(Organizations, u"OrganizationTable");
    FRec = Rec;
    FAppeals = Appeals;
    FOrganizations = Organizations;
    // The list must be filled before SetIntBox below can select the gift's appeal by its ID.
    FillAppeals();

    // What the organisation reported stays as it reported it.
    const bool reported = !Rec.OrgDonationID.empty();
    WebCheck->SetEnabled(!reported);
    PersonalCheck->SetEnabled(!reported);
    // This only locks the two fields and nothing unlocks them again, so each edit needs a new
    // form, as EditThisGiftRec makes.
    if (!DateAndAmountEditable) {
        DatePicker->SetEnabled(false);
        DatePicker->SetColor(clBtnFace);
        AmountEdit->SetReadOnly(true);
        AmountEdit->SetColor(clBtnFace);
    }
    ShowOrganization();

    // The form has no contact table, so the name is read through the organisation table's
    // connection. A contact ID without a row shows "Not Found".
    ContactEdit->SetText(ScalarText(Organizations->GetConnection(),
                                    u"SELECT FullName FROM Contact WHERE ContactID = " + IntToStr(Rec.ContactID),
                                    WideLoadResString(&SContactNotFound)));
    DatePicker->SetDate(Rec.GiftDate);
    AmountEdit->SetText(OrvZelCurrToStr(Rec.Amount));
    PersonalCheck->SetChecked(Rec.PersonallyReceived);
    SetIntBox(AppealBox, Rec.AppealID);
    AppealAmountEdit->SetText(OrvZelCurrToStr(Rec.AppealAmount));
    WebCheck->SetChecked(Rec.AvailableOnWeb);
    WebCheck->SetVisible(!Rec.PersonallyReceived);
    DonationIDEdit->SetText(reported ? Rec.OrgDonationID : WideLoadResString(&SPendingDonationID));
    AccountIDEdit->SetText(Rec.OrgAccountID);
    AccountNameEdit->SetText(Rec.OrgAccountName);
    DesignationEdit->SetText(Rec.OrgDesignationID);
    MotivationEdit->SetText(Rec.OrgMotivationID);
    // These two read the check boxes, the appeal list and the amount back from the controls, so
    // they must come after all of them are set.
    UpdatePanels();
    UpdateAppealNote();
}

void TOrvGiftEditForm::FillAppeals()
{
    // Updates are held back while the list is rebuilt, so the box is not redrawn for each item.
    AppealBox->Items()->BeginUpdate();
    AppealBox->Items()->Clear();
    FAppeals->GetDescStrings(AppealBox->Items(), true);
    // Added after the appeals so that it lands on top. Its ID of 0 matches a record without an
    // appeal, and SetupAppealsBtnClick relies on it being item 0.
    AppealBox->Items()->InsertObject(0, WideLoadResString(&SNoAppeal), IDAsObject(0));
    AppealBox->Items()->EndUpdate();
}

// Sets the caption and logo of the organisation box. A gift with a known organisation uses that
// row, to which the organisation table is moved. With ID 0, or an ID that is not found, the
// caption falls back to the abbreviation stored in the connection's properties and no logo is
// shown.
void TOrvGiftEditForm::ShowOrganization()
{
    bool hasLogo = false;
    WideString abbreviation;
    if (FRec.OrganizationID != 0 && FOrganizations->Locate(u"OrganizationID", FRec.OrganizationID, {})) {
        abbreviation = FOrganizations->GetQAbbreviation();
        // The cast gives null both when the field is missing and when it is not a blob; either way
        // the gift is shown without a logo.
        auto* logo = dynamic_cast<TBlobField*>(FOrganizations->FindField(u"JPEGLogo"));
        if (logo != nullptr && !logo->IsNull()) {
            TMemoryStream bytes;
            logo->SaveToStream(&bytes);
            // Writing leaves the stream at its end, so without this step the image would have
            // nothing to read.
            bytes.SetPosition(0);
            auto jpeg = std::make_unique<TJPEGImage>();
            try {
                jpeg->LoadFromStream(bytes);
                LogoImage->Picture()->SetGraphic(std::move(jpeg));
                // Set last, so an image that fails to load leaves it false and NoLogoLabel is
                // shown instead.
                hasLogo = true;
            } catch (const EInvalidGraphic&) {
                // A damaged logo is shown as none; the gift itself is fine.
            }
        }
    } else {
        abbreviation = FOrganizations->GetConnection()->GetStrProp(skOrgAbbrev);
    }
    OrgBox->SetCaption(WideFormat(WideLoadResString(&SOrgDetails), {abbreviation}));
    LogoImage->SetVisible(hasLogo);
    NoLogoLabel->SetVisible(!hasLogo);
}

void TOrvGiftEditForm::UpdatePanels()
{
    NotAvailPanel->SetVisible(!WebCheck->Checked() && !PersonalCheck->Checked());
    PersonallyRcvdPanel->SetVisible(PersonalCheck->Checked());
}

void TOrvGiftEditForm::UpdateAppealNote()
{
    const Integer appeal = GetIntBox(AppealBox);
    // Text that is not a valid amount, such as a half-typed one, counts as zero here instead of
    // raising an error.
    const Currency amount = OrvStrToCurrDef(AmountEdit->Text(), Currency());
    // With an appeal chosen, the whole gift is passed as the appeal's part; without one, zero is.
    // A gift of 100 is thus checked as 100 and 100, or as 100 and 0. The note shows when the gift
    // does not count toward the pledge.
    AppealNoteLabel->SetVisible(
        !GiftCountsTowardPledge(FOrganizations->GetConnection(), FRec.ContactID, amount, appeal > 0 ? amount : Currency()));
}

void TOrvGiftEditForm::WebCheckClick(TObject*)
{
    // Works in one direction only: unchecking the web box leaves the personal box alone, so both
    // can be off, and then NotAvailPanel appears.
    if (WebCheck->Checked())
        PersonalCheck->SetChecked(false);
    UpdatePanels();
}

void TOrvGiftEditForm::PersonalCheckClick(TObject*)
{
    // The web box follows as the opposite. Clearing the personal box therefore checks the web box
    // again, even if it was off before.
    WebCheck->SetChecked(!PersonalCheck->Checked());
    WebCheck->SetVisible(!PersonalCheck->Checked());
    UpdatePanels();
}

void TOrvGiftEditForm::AppealBoxChange(TObject*)
{
    // Choosing an appeal gives it the whole gift, but only while its amount is still zero: a gift
    // of 125.50 fills in 125.50, whereas 40 typed earlier stays. Choosing none resets the amount,
    // since OkBtnClick refuses an appeal amount without an appeal.
    if (GetIntBox(AppealBox) > 0) {
        if (AppealAmountEdit->Text() == ZeroAmountText())
            AppealAmountEdit->SetText(AmountEdit->Text());
    } else {
        AppealAmountEdit->SetText(ZeroAmountText());
    }
    UpdateAppealNote();
}

void TOrvGiftEditForm::SetupAppealsBtnClick(TObject*)
{
    // Remembered by ID because refilling the list loses the selection and may shift the positions.
    const Integer chosen = GetIntBox(AppealBox);
    if (!FAppeals->PromptToEditList())
        return;
    FillAppeals();
    SetIntBox(AppealBox, chosen);
    if (AppealBox->ItemIndex() < 0)
        AppealBox->SetItemIndex(0);
    // Called directly so that the appeal amount and the note follow the selection, for example
    // back to zero when the appeal is gone.
    AppealBoxChange(AppealBox);
}

void TOrvGiftEditForm::OkBtnClick(TObject*)
{
    if (AppealAmountEdit->Text().empty())
        AppealAmountEdit->SetText(ZeroAmountText());
    // Starts from FRec to carry over the fields that the dialog does not edit. Working on a copy
    // also means that an amount that cannot be converted leaves FRec unchanged.
    TGiftRec rec = FRec;
    rec.GiftDate = GetOrvDate(DatePicker->Date());
    rec.Amount = OrvStrToCurr(AmountEdit->Text());
    rec.PersonallyReceived = PersonalCheck->Checked();
    // A box with nothing selected can give a negative value; it is stored as 0, meaning no appeal.
    rec.AppealID = std::max(GetIntBox(AppealBox), 0);
    rec.AppealAmount = OrvStrToCurr(AppealAmountEdit->Text());
    rec.AvailableOnWeb = WebCheck->Checked();
    // The appeal's part may not exceed the gift: 150 of a gift of 100 is cut to 100. Sizes are
    // compared without their sign, so -150 of a gift of -100 becomes -100.
    if (Magnitude(rec.AppealAmount) > Magnitude(rec.Amount)) {
        rec.AppealAmount = rec.Amount;
        AppealAmountEdit->SetText(OrvZelCurrToStr(rec.AppealAmount));
    }
    FRec = rec;
    // Checked after the cut, so an appeal amount on a gift of zero has already become zero and
    // needs no appeal. On refusal no modal result is set and the dialog stays open; the next OK
    // reads all the controls again.
    if (rec.AppealAmount != Currency() && rec.AppealID == 0) {
        WideShowMessage(WideLoadResString(&SAppealMissing));
        if (AppealBox->CanFocus())
            AppealBox->SetFocus();
        AppealBox->SetDroppedDown(true);
        return;
    }
    SetModalResult(mrOk);
}

bool EditThisGiftRec(TGiftRec& Rec, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                     bool DateAndAmountEditable)
{
    // The form has no owner and lives on the stack, so it is destroyed on both ways out. Rec is
    // overwritten only after OK.
    TOrvGiftEditForm form(nullptr);
    form.Prepare(Rec, Appeals, Organizations, DateAndAmountEditable);
    if (form.ShowModal() != mrOk)
        return false;
    Rec = form.GiftRec();
    return true;
}

void EditThisGift(TOrvGiftTable* Gifts, TOrvAppealTable* Appeals, TOrvOrgTable* Organizations,
                  bool DateAndAmountEditable)
{
    TGiftRec rec;
    ApplyGiftTableToGiftRec(Gifts, rec);
    if (!EditThisGiftRec(rec, Appeals, Organizations, DateAndAmountEditable))
        return;
    // The row enters edit mode only after OK, so it is not held in that state while the dialog is
    // open, and Cancel has nothing to undo.
    Gifts->Edit();
    ApplyGiftRecToGiftTable(rec, Gifts);
    Gifts->SafePost();
}

void PromptForNewGift(Integer ContactID, TOrvGiftTable* Gifts, TOrvAppealTable* Appeals,
                      TOrvOrgTable* Organizations)
{
    TGiftRec rec;
    GetDefaultGiftRec(rec);
    rec.ContactID = ContactID;
    if (!EditThisGiftRec(rec, Appeals, Organizations, true))
        return;
    Gifts->Append();
    // Set here because ApplyGiftRecToGiftTable does not write the contact.
    Gifts->SetQContactID(ContactID);
    ApplyGiftRecToGiftTable(rec, Gifts);
    Gifts->SafePost();
}
