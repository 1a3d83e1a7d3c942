/*
 * Gives typed access to the columns of a gift and keeps the contact's gift summary and the
 * thank-you tasks in step with changes to gifts. TOrvCoreGiftTable binds the fields and translates
 * between Null and plain values; TOrvGiftTable adds the work around posting and deleting. FEntered
 * holds the row as it was when an insert or edit began, DoBeforePost normalises the row and copies
 * it to FPosting, and DoAfterPost compares the two, recomputes the contacts concerned and may call
 * ThankForGift. A delete carries just the contact's ID from one hook to the next. During a bulk
 * gift load these follow-ups are skipped.
 */
#include "OrvGiftTable.h"

#include "Clock.h"
#include "DBFields.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvFieldValues.h"
#include "OrvTaskTable.h"
#include "OrvDB.h"
#include "OrvDateCurrency.h"
#include "OrvQVDBUtils.h"
#include "OrvSystem.h"
#include "OrvTaskTable.h"
#include "ZelConnection.h"

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvGiftTable, SThankRecontinuing, "Send thank-you for RECONTINUING support with a gift of ");
ORV_RESOURCESTRING(OrvGiftTable, SThankExtra, "Send thank-you for EXTRA gift of ");
ORV_RESOURCESTRING(OrvGiftTable, SThankPledged, "Send thank-you for gift of ");
ORV_RESOURCESTRING(OrvGiftTable, SThankFirst, "Send thank-you for FIRST gift of ");
ORV_RESOURCESTRING(OrvGiftTable, SThankSpecial, "Send thank-you for SPECIAL gift of ");
} // namespace

// Refunds are negative, so sizes are compared without the sign: -50 has the magnitude 50.
Currency Magnitude(Currency Value) { return Value < Currency() ? -Value : Value; }

namespace {

// The key columns that refer to a row of another table hold Null for none.
Integer KeyOrZero(const TField* Field) { return Field->IsNull() ? 0 : Field->AsInteger(); }

// The reverse of KeyOrZero: 0 is stored as Null and therefore reads back as 0.
void SetKeyOrNull(TField* Field, Integer Value)
{
    if (Value == 0)
        Field->Clear();
    else
        Field->SetAsInteger(Value);
}

} // namespace

// ---- TOrvCoreGiftTable ----

TOrvCoreGiftTable::TOrvCoreGiftTable(TComponent* AOwner) : TOrvContactDetailTable(AOwner, scGift)
{
    for (const char16_t* name : {u"ContactID", u"GiftDate", u"Amount", u"OrgDonationID"})
        GetMergeFields()->Add(name);
}

const TClassInfo& TOrvCoreGiftTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreGiftTable>(u"TOrvCoreGiftTable", &TOrvContactDetailTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvCoreGiftTable::BindQuickFields()
{
    // The GetQ and SetQ methods use these pointers without a test, so they can be called only once
    // the fields are bound.
    TOrvContactDetailTable::BindQuickFields();
    FGiftDate = FieldByName(u"GiftDate");
    FAmount = FieldByName(u"Amount");
    FOrgDonationID = FieldByName(u"OrgDonationID");
    FOrgMotivationID = FieldByName(u"OrgMotivationID");
    FAvailableOnWeb = FieldByName(u"AvailableOnWeb");
    FPersonallyReceived = FieldByName(u"PersonallyReceived");
    FAppealID = FieldByName(u"AppealID");
    FAppealAmount = FieldByName(u"AppealAmount");
    FOrganizationID = FieldByName(u"OrganizationID");
    FDesignationID = FieldByName(u"DesignationID");
    FDonorAccountID = FieldByName(u"DonorAccountID");
}

void TOrvCoreGiftTable::DoAfterOpen()
{
    // Only fields of class TBCDField are handed to HandleCurrencyField; a field of another class
    // stays as it is.
    for (TField* field : {FAmount, FAppealAmount})
        if (auto* amount = dynamic_cast<TBCDField*>(field))
            HandleCurrencyField(amount);
    TOrvContactDetailTable::DoAfterOpen();
}

TOrvDate TOrvCoreGiftTable::GetQGiftDate() const { return DateOrNone(FGiftDate); }

void TOrvCoreGiftTable::SetQGiftDate(TOrvDate Value)
{
    // A date of 0 stands for no date and is stored as Null.
    if (Value == 0)
        FGiftDate->Clear();
    else
        FGiftDate->SetAsDateTime(Value);
}

Currency TOrvCoreGiftTable::GetQAmount() const { return CurrencyOrZero(FAmount); }
void TOrvCoreGiftTable::SetQAmount(Currency Value) { FAmount->SetAsCurrency(Value); }
WideString TOrvCoreGiftTable::GetQOrgDonationID() const { return GetAsWideString(FOrgDonationID); }
// A gift the organisation has not reported has no identifier (Null): the
// column refuses empty texts, and two empty ones would collide in the
// unique index on organisation and identifier.
void TOrvCoreGiftTable::SetQOrgDonationID(const WideString& Value)
{
    if (Value.empty())
        FOrgDonationID->Clear();
    else
        SetAsWideString(FOrgDonationID, Value);
}
WideString TOrvCoreGiftTable::GetQOrgMotivationID() const { return GetAsWideString(FOrgMotivationID); }
void TOrvCoreGiftTable::SetQOrgMotivationID(const WideString& Value) { SetAsWideString(FOrgMotivationID, Value); }
bool TOrvCoreGiftTable::GetQAvailableOnWeb() const { return FAvailableOnWeb->AsBoolean(); }
void TOrvCoreGiftTable::SetQAvailableOnWeb(bool Value) { FAvailableOnWeb->SetAsBoolean(Value); }
bool TOrvCoreGiftTable::GetQPersonallyReceived() const { return FPersonallyReceived->AsBoolean(); }
void TOrvCoreGiftTable::SetQPersonallyReceived(bool Value) { FPersonallyReceived->SetAsBoolean(Value); }
Integer TOrvCoreGiftTable::GetQAppealID() const { return KeyOrZero(FAppealID); }
void TOrvCoreGiftTable::SetQAppealID(Integer Value) { SetKeyOrNull(FAppealID, Value); }
Currency TOrvCoreGiftTable::GetQAppealAmount() const { return CurrencyOrZero(FAppealAmount); }
void TOrvCoreGiftTable::SetQAppealAmount(Currency Value) { FAppealAmount->SetAsCurrency(Value); }
// Unlike the appeal, the designation and the donor account, the organisation has no translation
// between 0 and Null; a 0 is written as 0.
Integer TOrvCoreGiftTable::GetQOrganizationID() const { return FOrganizationID->AsInteger(); }
void TOrvCoreGiftTable::SetQOrganizationID(Integer Value) { FOrganizationID->SetAsInteger(Value); }
Integer TOrvCoreGiftTable::GetQDesignationID() const { return KeyOrZero(FDesignationID); }
void TOrvCoreGiftTable::SetQDesignationID(Integer Value) { SetKeyOrNull(FDesignationID, Value); }
Integer TOrvCoreGiftTable::GetQDonorAccountID() const { return KeyOrZero(FDonorAccountID); }
void TOrvCoreGiftTable::SetQDonorAccountID(Integer Value) { SetKeyOrNull(FDonorAccountID, Value); }

WideString TOrvCoreGiftTable::SyncItemDescription() { return OrvCurrToStr(GetQAmount()); }

// ---- whether a gift counts toward the pledge ----

bool GiftCountsTowardPledge(TOrvZelConnection* Connection, Integer ContactID, Currency Amount, Currency AppealAmount)
{
    // A gift of 100 with 30 for an appeal counts, because part of it goes beyond the appeal.
    // Magnitudes make a refund of -100 with -30 give the same answer.
    if (Magnitude(Amount) > Magnitude(AppealAmount))
        return true;
    // Reached when the appeal takes up the whole gift, such as 30 of 30, or when both amounts are
    // zero. The property then settles it for all contacts alike.
    if (Connection->GetBoolProp(skAppealsCountTowardPledge))
        return true;
    Variant frequency;
    // Otherwise the gift counts only for a contact whose pledge frequency is 12 months or more.
    // The default of 0 passed here lies below that limit.
    GetSqlResultDef(Connection, u"SELECT PledgeFrequency FROM Contact WHERE ContactID = " + IntToStr(ContactID),
                    Variant(0), frequency);
    return frequency.AsInteger() >= 12;
}

// Judges the row the gift table currently stands on.
bool GiftCountsTowardPledge(TOrvCoreGiftTable* GiftTable)
{
    return GiftCountsTowardPledge(GiftTable->GetConnection(), GiftTable->GetQContactID(), GiftTable->GetQAmount(),
                                  GiftTable->GetQAppealAmount());
}

// ---- TOrvGiftTable ----

namespace {

// The task type of a thank-you.
constexpr Integer ThankYouTaskType = 2;

void PostIfEditing(TOrvTable* Table)
{
    if (Table->InEditMode())
        Table->Post();
}

} // namespace

TOrvGiftTable::TOrvGiftTable(TComponent* AOwner)
    : TOrvCoreGiftTable(AOwner), FContactLink(new TOrvTableLink(this)), FTaskLink(new TOrvTableLink(this))
{
}

const TClassInfo& TOrvGiftTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvGiftTable>(u"TOrvGiftTable", &TOrvCoreGiftTable::StaticClassInfo())
            .Property(u"ContactTable", ClassTypeInfo<TOrvContactTable>(), &TOrvGiftTable::GetContactTable,
                      &TOrvGiftTable::SetContactTable)
            .Property(u"TaskTable", ClassTypeInfo<TOrvTaskTable>(), &TOrvGiftTable::GetTaskTable,
                      &TOrvGiftTable::SetTaskTable)
            .Build();
    return Info;
}

// The cast yields null when no table is linked, so a caller has to test the result or go through
// ForceContactTable.
TOrvContactTable* TOrvGiftTable::GetContactTable() const
{
    return dynamic_cast<TOrvContactTable*>(FContactLink->OrvTable());
}

void TOrvGiftTable::SetContactTable(TOrvContactTable* Value) { FContactLink->SetOrvTable(Value); }

TOrvTaskTable* TOrvGiftTable::GetTaskTable() const { return dynamic_cast<TOrvTaskTable*>(FTaskLink->OrvTable()); }

void TOrvGiftTable::SetTaskTable(TOrvTaskTable* Value) { FTaskLink->SetOrvTable(Value); }

// A change in these values is what makes DoAfterPost recompute a contact after an edit.
TOrvGiftTable::TSummaryValues TOrvGiftTable::CurrentSummaryValues() const
{
    return {GetQContactID(), GetQAppealID(), GetQGiftDate(), GetQAmount()};
}

void TOrvGiftTable::DoAfterInsert()
{
    TOrvCoreGiftTable::DoAfterInsert();
    FEntered = CurrentSummaryValues();
}

void TOrvGiftTable::DoAfterEdit()
{
    TOrvCoreGiftTable::DoAfterEdit();
    // Keeps the row from before the edit. DoAfterPost needs the former contact from it when a gift
    // is moved.
    FEntered = CurrentSummaryValues();
}

void TOrvGiftTable::DoBeforePost()
{
    TOrvCoreGiftTable::DoBeforePost();
    // Normalising comes before the copy, so FPosting holds the corrected values and not the ones
    // typed in.
    NormaliseWebAndAppeal();
    FPosting = CurrentSummaryValues();
    // Remembered here because the table has left the insert state by the time DoAfterPost runs.
    FPostingInsert = State() == dsInsert;
}

void TOrvGiftTable::NormaliseWebAndAppeal()
{
    // A gift with an identifier is marked as available on the web, and one on the web cannot also
    // be personally received. The order matters, since the second test must see the flag the first
    // may just have set.
    if (!GetQOrgDonationID().empty() && !GetQAvailableOnWeb())
        SetQAvailableOnWeb(true);
    if (GetQAvailableOnWeb() && GetQPersonallyReceived())
        SetQPersonallyReceived(false);

    Integer appealID = GetQAppealID();
    // The call may set appealID to 0 through its reference, so the ID is compared with the field
    // only afterwards.
    const Currency appealAmount = NormalisedAppealAmount(appealID, GetQAmount(), GetQAppealAmount());
    if (appealID != GetQAppealID())
        SetQAppealID(appealID);
    // Null is tested separately, so that a number is stored even when the normalised amount is
    // zero.
    if (FieldByName(u"AppealAmount")->IsNull() || GetQAppealAmount() != appealAmount)
        SetQAppealAmount(appealAmount);
}

// Afterwards either the appeal and its amount are both zero, or the amount is not zero, no larger
// than the gift and of the same sign. A gift of 50 with 80 for an appeal gives 50; a refund of -50
// with 30 gives -30. AppealID is changed through the reference, while the amount is returned.
Currency NormalisedAppealAmount(Integer& AppealID, Currency Amount, Currency AppealAmount)
{
    if (AppealID == 0) {
        AppealAmount = Currency();
    } else if (AppealAmount == Currency()) {
        AppealID = 0;
    } else if (Magnitude(AppealAmount) > Magnitude(Amount)) {
        AppealAmount = Amount;
        // A gift of zero leaves nothing for an appeal, so the reference to the appeal goes too.
        if (Amount == Currency())
            AppealID = 0;
    }
    // A refund takes back the appeal's part too.
    return Amount > Currency() ? Magnitude(AppealAmount) : -Magnitude(AppealAmount);
}

TOrvContactTable* TOrvGiftTable::ForceContactTable() const
{
    TOrvContactTable* contacts = GetContactTable();
    Force(contacts != nullptr, u"Internal Error: No Contact Table assigned.");
    return contacts;
}

// SetContactGiftData takes no contact, so the contact table must first be moved to the right row.
// The row is posted only if it is then in edit mode. OldGoodUntil passes through by reference and
// is used by ThankForGift.
void TOrvGiftTable::RecomputeContact(Integer ContactID, TOrvDate& OldGoodUntil)
{
    TOrvContactTable* contacts = ForceContactTable();
    contacts->ForceID(ContactID);
    contacts->SetContactGiftData(OldGoodUntil);
    PostIfEditing(contacts);
}

void TOrvGiftTable::DoAfterPost()
{
    // The broadcast comes first, so the contact table's own gift table has
    // re-read the gifts before the summary is recomputed.
    TOrvCoreGiftTable::DoAfterPost();
    // Gifts of a bulk load end here, with no summary recomputed and no task added.
    if (GetConnection()->BulkGiftLoad())
        return;
    // Checks the link before the code below uses GetContactTable without a test.
    ForceContactTable();
    TOrvDate oldGoodUntil = 0;
    // An insert is followed by a recomputation in every case, an edit only if a summary value
    // changed. Correcting just the OrgDonationID, for example, leaves the contact alone.
    if (FPostingInsert || !(FPosting == FEntered)) {
        // A gift moved to another contact leaves the summary of the first.
        if (!FPostingInsert && FEntered.ContactID != FPosting.ContactID && GetContactTable()->GotoID(FEntered.ContactID)) {
            // The former contact's date is dropped; thanks are given for new gifts only, and those
            // have no former contact.
            TOrvDate unused = 0;
            RecomputeContact(FEntered.ContactID, unused);
        }
        // Comes after the former contact, so the contact table ends on the one the gift now
        // belongs to.
        RecomputeContact(FPosting.ContactID, oldGoodUntil);
    }
    // Only new gifts from the last three months are thanked for: on 15 May 2024, those dated 15
    // February or later. Editing a gift therefore adds no second task.
    if (FPostingInsert && FPosting.GiftDate >= DIncMonth(GetOrvDate(Date()), -3) &&
        GetConnection()->GetBoolProp(skGiftAutomation))
        ThankForGift(oldGoodUntil);
}

// Chooses at most one text, adds the task for it, and may then mark the pledge as received. It
// runs after the recomputation because OldGoodUntil comes from there.
void TOrvGiftTable::ThankForGift(TOrvDate OldGoodUntil)
{
    TOrvZelConnection* connection = GetConnection();
    TOrvTaskTable* tasks = GetTaskTable();
    ForceAssigned(tasks, u"TaskTable");
    TOrvContactTable* contacts = ForceContactTable();
    // The pledge values below are read from the current row, so the table has to stand on the
    // gift's contact.
    contacts->ForceID(FPosting.ContactID);

    const WideString amount = OrvCurrToStr(FPosting.Amount);
    const Integer frequency = contacts->GetQPledgeFrequency();
    WideString text;
    if (contacts->GetQPledgeReceived()) {
        // The first case that applies wins. With OldGoodUntil at 10 January 2024 and a setting of
        // 3 months, a gift from 10 April on counts as recontinuing. Failing that, a gift of 80 on
        // a pledge of 50 is an extra one, and last comes a pledge whose frequency reaches the
        // long-term setting.
        if (connection->GetBoolProp(skThankRecontinue) &&
            DIncMonth(OldGoodUntil, connection->GetIntProp(skThankRecontinueMonths)) <= FPosting.GiftDate)
            text = WideLoadResString(&SThankRecontinuing) + amount + u".";
        else if (connection->GetBoolProp(skThankExtraGift) && contacts->GetQPledgeAmount() < FPosting.Amount)
            text = WideLoadResString(&SThankExtra) + amount + u".";
        else if (connection->GetBoolProp(skThankLongTermPledge) &&
                 frequency >= connection->GetIntProp(skThankLongTermPledgeMonths))
            text = WideLoadResString(&SThankPledged) + amount + u" every " + IntToStr(frequency) + u" month(s).";
    } else if (frequency != 0) {
        // A frequency is set but no pledge gift has been received so far, so this is the first
        // one.
        if (connection->GetBoolProp(skThankFirstGift))
            text = WideLoadResString(&SThankFirst) + amount + u".";
    } else if (connection->GetBoolProp(skThankSpecialGift)) {
        // With neither a received pledge nor a frequency, the gift stands outside any pledge.
        text = WideLoadResString(&SThankSpecial) + amount + u".";
    }

    // The text is empty when no case applied or its property is off; then no task is added.
    if (!text.empty()) {
        tasks->Append();
        tasks->SetQContactID(FPosting.ContactID);
        tasks->SetQTaskTypeID(ThankYouTaskType);
        tasks->SetQTaskDesc(text);
        tasks->SetQWhenDate(GetOrvDate(Date()));
        tasks->Post();
    }

    // Must follow the choice of text, since marking the pledge as received earlier would send a
    // first gift into the branch for running pledges. It does not depend on a task having been
    // added.
    if (!contacts->GetQPledgeReceived() && frequency != 0 && connection->GetBoolProp(skFirstGiftCheckReceived)) {
        if (!contacts->InEditMode())
            contacts->Edit();
        contacts->SetQPledgeReceived(true);
        contacts->SetQPledgeStartDate(FPosting.GiftDate);
        contacts->Post();
    }
}

void TOrvGiftTable::DoBeforeDelete()
{
    TOrvCoreGiftTable::DoBeforeDelete();
    // The row is gone once the delete is done, so its contact is noted beforehand.
    FDeletedContactID = GetQContactID();
}

void TOrvGiftTable::DoAfterDelete()
{
    TOrvCoreGiftTable::DoAfterDelete();
    if (GetConnection()->BulkGiftLoad())
        return;
    TOrvDate unused = 0;
    // The gift is already deleted at this point, so the summary is computed without it. The old
    // date serves only the thanks and is ignored.
    RecomputeContact(FDeletedContactID, unused);
}
