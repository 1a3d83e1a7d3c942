/*
 * Takes the people typed into a grid and turns each into a new contact or an update of one already
 * stored. Prepare fills the form and keeps the database and the referrer's name; FinishedBtnClick
 * reads the grid through GridReferrals and hands the rows to AddReferrals, which works without the
 * dialog too. For each row a search by name and address decides between AddReferredContact and
 * UpdateFoundContact, and both share WriteAddressAndPhone. The records are saved one by one, not
 * in a transaction, and the group changes only after the last row has succeeded.
 */
#include "AddRefFrm.h"

#include "ClassRegistry.h"
#include "FindContact.h"
#include "OrvClasses.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvGrids.h"
#include "OrvKivAddress.h"
#include "OrvKivNameInfo.h"
#include "OrvKivPhone.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"

namespace {

ORV_RESOURCESTRING(AddRefFrm, SCaption, "Those referred by ");
ORV_RESOURCESTRING(AddRefFrm, SDontLookup, "Don't do lookup");
ORV_RESOURCESTRING(AddRefFrm, SLookupThese, "Lookup these contacts");
ORV_RESOURCESTRING(AddRefFrm, SLookupAll, "Lookup all contacts referred by %s");
ORV_RESOURCESTRING(AddRefFrm, SReferredBy, "Referred By ");
ORV_RESOURCESTRING(AddRefFrm, SReplaceReferrer, "Would you like to replace ");
ORV_RESOURCESTRING(AddRefFrm, SReplaceWith, " with ");
ORV_RESOURCESTRING(AddRefFrm, SReplaceAsReferrer, " as the referrer for ");
ORV_RESOURCESTRING(AddRefFrm, SUpdateAddress, "Would you like to update ");
ORV_RESOURCESTRING(AddRefFrm, SUpdateAddressEnd, "'s address and phone information?");

// In the order of the fields of TReferral, which GridReferrals fills by column number. Prepare
// indexes this array by grid column, so the grid may not have more than these eight columns.
constexpr const char16_t* ColumnTitles[] = {u"First", u"Spouse", u"Last", u"Address",
                                            u"City",  u"State",  u"Zip",  u"Phone"};
// Counts the title row: rows 1 to 49 are read, so at most 49 referrals come from one run.
constexpr int GridRows = 50;

bool Confirmed(const WideString& Question)
{
    return WideMessageDlg(Question, mtConfirmation, mbYesNo, 0) == mrYes;
}

// Called just before a write, so that a contact for which nothing changes is never put into edit
// mode.
void EnsureEditing(TOrvContactTable* Contacts)
{
    if (!Contacts->InEditMode())
        Contacts->Edit();
}

// Overwrites the home address and phone with the referral's non-empty texts.
void WriteAddressAndPhone(TOrvContactTable* Contacts, const TReferral& Referral)
{
    // An empty text leaves the stored part as it is: a referral with only a city typed changes the
    // city and keeps the stored street, state and postal code.
    TSingleAddressInfo* Home = Contacts->GetAddressInfo()->GetAddress(atHome);
    const std::pair<int, const WideString*> Parts[] = {{afStreetAddress, &Referral.Address},
                                                       {afCity, &Referral.City},
                                                       {afStateProvince, &Referral.State},
                                                       {afPostalCode, &Referral.Zip}};
    for (const auto& [Index, Text] : Parts)
        if (!Text->empty()) {
            EnsureEditing(Contacts);
            Home->SetWideStringValue(Index, *Text);
        }
    if (!Referral.Phone.empty()) {
        EnsureEditing(Contacts);
        Contacts->GetPhoneInfo()->GetPhone(ptHome)->SetQText(Referral.Phone);
    }
}

// Leaves the table on the new record. A failure before or in Post cancels the appended record, so
// no half-filled contact stays pending when the exception reaches AddReferrals.
Integer AddReferredContact(TOrvContactTable* Contacts, const WideString& Referrer, const TReferral& Referral)
{
    Contacts->Append();
    try {
        TNameInfo* Names = Contacts->GetNameInfo();
        Names->SetWideStringValue(niGivenName, Referral.First);
        Names->SetWideStringValue(niSpouseGivenName, Referral.Spouse);
        Names->SetWideStringValue(niFamilyName, Referral.Last);
        WriteAddressAndPhone(Contacts, Referral);
        Contacts->SetWideStringValue(ctReferredBy, Referrer);
        Contacts->SetQZelPhaseID(zpNeverContacted);
        Contacts->Post();
    } catch (...) {
        Contacts->Cancel();
        throw;
    }
    // Read after Post, when the record has been stored.
    return Contacts->GetQID();
}

// Moves the table to the found contact and gathers all changes in one edit, posted at the end. The
// questions come while that edit may be open, so an exception from any of them also drops the
// changes made before it.
void UpdateFoundContact(TOrvContactTable* Contacts, Integer ID, const WideString& Referrer, const TReferral& Referral)
{
    Contacts->ForceID(ID);
    try {
        // The referrer joins the contact's referrers whoever stays its main one.
        TOrvStringList Referrers;
        Referrers.SetText(Contacts->GetWideStringValue(ctReferredByList));
        if (Referrers.IndexOf(Referrer) < 0) {
            Referrers.Add(Referrer);
            EnsureEditing(Contacts);
            // Trim takes off the line break that the list's text ends with, so the stored list
            // does not grow by an empty line.
            Contacts->SetWideStringValue(ctReferredByList, Trim(Referrers.Text()));
        }
        const WideString Old = Contacts->GetWideStringValue(ctReferredBy);
        const WideString Name = Referral.First + u" " + Referral.Last;
        // An empty main referrer is filled without asking, and one equal to Referrer is left
        // alone. Only a different name leads to the question; if Ann is stored and Bob is the
        // referrer, a No keeps Ann, though Bob has already joined the list above.
        if (Old.empty() ||
            (Old != Referrer && Confirmed(WideLoadResString(&SReplaceReferrer) + Old + WideLoadResString(&SReplaceWith) +
                                          Referrer + WideLoadResString(&SReplaceAsReferrer) + Name))) {
            EnsureEditing(Contacts);
            Contacts->SetWideStringValue(ctReferredBy, Referrer);
        }
        // The phone counts here as well: a row with nothing but a phone number still asks the
        // question.
        const bool HasAddress = !(Referral.Address + Referral.City + Referral.State + Referral.Zip + Referral.Phone).empty();
        if (HasAddress &&
            Confirmed(WideLoadResString(&SUpdateAddress) + Name + WideLoadResString(&SUpdateAddressEnd)))
            WriteAddressAndPhone(Contacts, Referral);
    } catch (...) {
        // The contact may not be in edit mode yet, for instance when Referrer was already listed
        // and a question failed.
        if (Contacts->InEditMode())
            Contacts->Cancel();
        throw;
    }
    Contacts->SafePostRecord();
}

} // namespace

std::vector<Integer> AddReferrals(TOrvZelDatabase* Database, const WideString& Referrer,
                                  const std::vector<TReferral>& Referrals, TReferralLookup Lookup,
                                  const std::function<void(int Index)>& BeforeRow)
{
    ForceAssigned(Database, u"Database");
    // The casts give null for an empty slot or a table of another class. Both tables are checked
    // before the lock is taken and before the first record is written, even if Lookup will not
    // need the group.
    auto* Contacts = dynamic_cast<TOrvContactTable*>(Database->Table(TOrvZelDatabase::tsContact));
    auto* Group = dynamic_cast<TOrvFilteredContactTable*>(Database->Table(TOrvZelDatabase::tsFilteredContact));
    ForceAssigned(Contacts, u"Database.OrvContact");
    ForceAssigned(Group, u"Database.OrvFilteredContact");
    std::vector<Integer> IDs;
    Contacts->LockUpdate();
    try {
        for (std::size_t I = 0; I < Referrals.size(); ++I) {
            const TReferral& Referral = Referrals[I];
            if (Referral.First.empty() && Referral.Last.empty())
                continue;
            if (BeforeRow)
                BeforeRow(static_cast<int>(I));
            // Runs row by row, after the earlier rows were posted, so it can meet contacts added
            // in this same run. A negative result means no contact was found or accepted; two rows
            // that lead to the same contact put its key in IDs twice.
            const Integer Found =
                FindContactIDByName(Database, Referral.First, Referral.Spouse, Referral.Last, WideString(), false,
                                    false, Referral.Address, Referral.City, Referral.State, nullptr, nullptr);
            if (Found < 0) {
                IDs.push_back(AddReferredContact(Contacts, Referrer, Referral));
            } else {
                UpdateFoundContact(Contacts, Found, Referrer, Referral);
                IDs.push_back(Found);
            }
        }
    } catch (...) {
        Contacts->UnlockUpdate();
        throw;
    }
    Contacts->UnlockUpdate();

    // The group is changed only after the notifications are released. With rlThese and no handled
    // rows the current group stays; rlAllReferred filters by the referrer's name instead of by
    // IDs, so it also takes in people referred earlier.
    const WideString Description = WideLoadResString(&SReferredBy) + Referrer;
    if (Lookup == rlThese && !IDs.empty())
        Group->FilterTheseContactIDs(Description, IDs, foReplace);
    else if (Lookup == rlAllReferred)
        Group->FilterContactsWith(Description, u"ReferredBy", foReplace, fcIsExactly, Referrer);
    return IDs;
}

TAddRefForm::TAddRefForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression registers the control classes once per process, at the first
    // construction, and must come before the call below that builds the form with those controls.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TAddRefForm::StaticClassInfo()
{
    using F = TAddRefForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TAddRefForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"NameGrid", &F::NameGrid)
                                       .Field(u"RadioGroup1", &F::RadioGroup1)
                                       .Field(u"FinishedBtn", &F::FinishedBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"FinishedBtnClick", &F::FinishedBtnClick)
                                       .Build();
    return Info;
}

// Must run before the dialog is shown: FinishedBtnClick relies on the database and the referrer
// stored here. It also empties every cell below the titles.
void TAddRefForm::Prepare(TOrvZelDatabase* Database, const WideString& Referrer)
{
    FDatabase = Database;
    FReferrer = Referrer;
    SetCaption(WideLoadResString(&SCaption) + Referrer);
    TOrvStrings* Items = RadioGroup1->Items();
    // Clearing the items can lose the selection, so it is kept here and set again once the new
    // items exist.
    const int Chosen = RadioGroup1->ItemIndex();
    Items->Clear();
    // The order of the three items must follow the values of TReferralLookup, because
    // FinishedBtnClick casts the item index to that type.
    Items->Add(WideLoadResString(&SDontLookup));
    Items->Add(WideLoadResString(&SLookupThese));
    Items->Add(WideFormat(WideLoadResString(&SLookupAll), {Referrer}));
    RadioGroup1->SetItemIndex(Chosen);
    for (int Column = 0; Column < NameGrid->ColCount(); ++Column) {
        NameGrid->SetCells(Column, 0, ColumnTitles[Column]);
        for (int Row = 1; Row < NameGrid->RowCount(); ++Row)
            NameGrid->SetCells(Column, Row, WideString());
    }
}

std::vector<TReferral> TAddRefForm::GridReferrals() const
{
    std::vector<TReferral> Referrals;
    for (int Row = 1; Row < std::min(NameGrid->RowCount(), GridRows); ++Row) {
        const auto Cell = [&](int Column) { return Trim(NameGrid->Cells(Column, Row)); };
        Referrals.push_back({Cell(0), Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Cell(7)});
    }
    return Referrals;
}

void TAddRefForm::FinishedBtnClick(TObject*)
{
    // With no item chosen the index is -1, which becomes 0, rlNone.
    const auto Lookup = static_cast<TReferralLookup>(std::max(0, RadioGroup1->ItemIndex()));
    // Index 0 is grid row 1, below the titles, hence the + 1; the upper bound keeps the top row
    // inside the grid.
    AddReferrals(FDatabase, FReferrer, GridReferrals(), Lookup, [this](int Index) {
        // The row being handled is in view while its questions are asked.
        NameGrid->SetTopRow(std::min(Index + 1, NameGrid->RowCount() - 1));
    });
    // Reached only when every row went through; an exception leaves the modal result unset.
    SetModalResult(mrOk);
}

void AddReferralsFor(TOrvZelDatabase* Database, const WideString& Referrer)
{
    TAddRefForm Form(nullptr);
    Form.Prepare(Database, Referrer);
    Form.ShowModal();
}
