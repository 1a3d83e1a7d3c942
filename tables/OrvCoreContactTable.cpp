/*
 * Ties the columns of a contact table to field pointers and gives typed reads and writes through
 * them, along with the labels and merge fields those columns carry. Construction registers labels
 * and merge fields from static name lists, before any data is open. Opening the table binds the
 * pointers, and the getters and setters then use them without a check, so they need a table that
 * has been opened. The text columns share one pointer array, reached by an index whose meaning
 * comes from the enum in the header.
 */
#include "OrvCoreContactTable.h"

#include "DBFields.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvFieldValues.h"

#include <array>

namespace {

// Entry i must name the column of enum value i: ctPhone is 6, and entry 6 is Phone. A swapped pair
// would still compile and make reads and writes hit the wrong column. A missing entry would
// compile too, leaving a null name at the end, so a new column goes into the enum and this list at
// the same position.
const std::array<const char16_t*, ContactTextFieldCount> TextFieldNames = {
    u"MailingAddress", u"MailingCity", u"MailingState", u"MailingZip", u"MailingCountry",
    u"MailingAddressBlock", u"Phone", u"Email", u"Profession", u"ManagerName",
    u"AssistantName", u"Department", u"JobTitle", u"OfficeLocation", u"ReferredBy",
    u"OrgAccountIDs", u"Notes", u"Hobby", u"Children", u"NickName",
    u"Categories", u"User1", u"User2", u"User3", u"User4",
    u"RejectedDuplicateContactIDs", u"ReferredByList", u"ChurchName", u"UserStatus", u"Region",
    u"SpouseCompanyName", u"SpouseProfession", u"SpouseHobby", u"SpouseNickName",
};

// The columns that get a display label of their own; the contact-format
// engine's views label the name, address, phone and e-mail columns.
const char16_t* const LabelledFields[] = {
    u"FirstName", u"LastName", u"Spouse", u"SpouseLastName", u"CompanyName", u"CreatedDate",
    u"MailingAddressBlock", u"MailingAddressIsDeliverable", u"Phone", u"PhoneIsOperational", u"Email",
    u"EmailIsOperational", u"MailingAddress", u"MailingCity", u"MailingState", u"MailingZip", u"MailingCountry",
    u"Profession", u"ManagerName", u"AssistantName", u"Department", u"JobTitle", u"OfficeLocation",
    u"ReferredByList", u"ReferredBy", u"Notes", u"Children", u"Hobby", u"NickName", u"Categories", u"User1",
    u"User2", u"User3", u"User4", u"UserStatus", u"FamilyLevel", u"FamilySide", u"SpouseCompanyName",
    u"SpouseProfession", u"SpouseHobby", u"SpouseNickName", u"AnniversaryMonth", u"AnniversaryDay",
    u"AnniversaryYear", u"BirthdayMonth", u"BirthdayDay", u"BirthdayYear", u"SpouseBirthdayMonth",
    u"SpouseBirthdayDay", u"SpouseBirthdayYear", u"PledgeReceived", u"PledgeAmount", u"PledgeFrequency",
    u"Deceased", u"ZelPhaseID", u"NextAsk", u"NeverAsk", u"Region", u"LikelyToGive", u"ChurchName",
    u"SendNewsletter", u"DirectDeposit", u"Magazine", u"MonthlyPledge", u"FirstGiftDate", u"LastGiftDate",
    u"LastGiftAmount", u"PrevYearTotal", u"YearTotal", u"LifetimeTotal", u"LargestGift", u"GoodUntil",
    u"AveMonthlyGift", u"LastDateInAve", u"TwelveMonthTotal", u"LastActivity", u"LastAppointment", u"LastLetter",
    u"LastPhoneCall", u"LastPreCall", u"LastThank", u"OrgAccountIDs", u"RejectedDuplicateContactIDs",
    u"PhoneIsOperationalMask", u"PhoneCountryIDs", u"AppealsSinceLastGift", u"PledgeStartDate",
    u"OrgAddressOutOfSync", u"OrgPhoneOutOfSync",
};

// Pairs a column name with the label that replaces the derived one.
struct TLabelException {
    const char16_t* Field;
    const char16_t* Label;
};

// These are looked up before the splitting rule runs, for names where that rule gives another
// text. SpouseNickName would become "Spouse Nick Name", and User1 would stay "User1" because a
// digit is not a capital. PhoneIsOperationalMask maps to itself to stay unsplit.
const TLabelException LabelExceptions[] = {
    {u"Spouse", u"Spouse First Name"},
    {u"ZelPhaseID", u"Zel Phase"},
    {u"AveMonthlyGift", u"Average Monthly Gift"},
    {u"LastDateInAve", u"Last Date In Average"},
    {u"LastPreCall", u"Last Pre-Call"},
    {u"OrgAccountIDs", u"Organization Account IDs"},
    {u"OrgAddressOutOfSync", u"Organization Address Out Of Sync"},
    {u"OrgPhoneOutOfSync", u"Organization Phone Out Of Sync"},
    {u"SpouseNickName", u"Spouse NickName"},
    {u"User1", u"User 1"},
    {u"User2", u"User 2"},
    {u"User3", u"User 3"},
    {u"User4", u"User 4"},
    {u"PhoneIsOperationalMask", u"PhoneIsOperationalMask"},
};

// Shown as currency, left-aligned; MonthlyPledge keeps the plain number form.
const char16_t* const CurrencyFields[] = {
    u"PledgeAmount", u"YearTotal",     u"AveMonthlyGift", u"LastGiftAmount",   u"PrevYearTotal",
    u"LifetimeTotal", u"LargestGift", u"TwelveMonthTotal",
};

// The constructor adds these to the table's merge fields in the order given here.
const char16_t* const MergeFields[] = {
    u"FirstName", u"Spouse", u"LastName", u"CompanyName", u"MailingAddress", u"MailingCity", u"MailingState",
};

// Both tests cover the plain letters a to z only; digits, underscores and accented letters count
// as neither case, so they never cause a split in a label.
bool IsLower(WideChar C) { return C >= u'a' && C <= u'z'; }
bool IsUpper(WideChar C) { return C >= u'A' && C <= u'Z'; }

} // namespace

// Doubles as the range check for the indexed accessors below, which call it only for its
// exception. Valid indexes run from 0 to ContactTextFieldCount - 1.
WideString ContactTextFieldName(int Index)
{
    if (Index < 0 || Index >= ContactTextFieldCount)
        throw EOrvInternalError(u"Internal Error: Contact text index out of range.");
    return TextFieldNames[static_cast<std::size_t>(Index)];
}

WideString ContactFieldDisplayLabel(const WideString& FieldName)
{
    for (const TLabelException& exception : LabelExceptions)
        if (FieldName == exception.Field)
            return exception.Label;
    WideString label;
    for (std::size_t i = 0; i < FieldName.size(); ++i) {
        // The test on i keeps the look back at the previous letter inside the string. LastGiftDate
        // becomes "Last Gift Date", and PhoneCountryIDs becomes "Phone Country IDs": the D follows
        // a capital, so the run stays together.
        if (i > 0 && IsUpper(FieldName[i]) && IsLower(FieldName[i - 1]))
            label += u' ';
        label += FieldName[i];
    }
    return label;
}

TOrvCoreContactTable::TOrvCoreContactTable(TComponent* AOwner) : TOrvZelTable(AOwner, scContact)
{
    for (const char16_t* name : MergeFields)
        GetMergeFields()->Add(name);
    // Labels depend on the column name alone, so they can be registered here without an open
    // table.
    for (const char16_t* name : LabelledFields)
        AddDisplayFieldMap(name, ContactFieldDisplayLabel(name));
}

const TClassInfo& TOrvCoreContactTable::StaticClassInfo()
{
    // Built once, on the first call, and shared by all later ones; the parent's class info is
    // obtained during that build.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreContactTable>(u"TOrvCoreContactTable", &TOrvZelTable::StaticClassInfo()).Build();
    return Info;
}

// Fills every pointer the accessors below rely on, after the inherited columns are bound. A new
// typed column needs its line here, or its pointer stays null and the first read through it fails.
void TOrvCoreContactTable::BindQuickFields()
{
    TOrvZelTable::BindQuickFields();
    // Uses the same index for name and pointer, which is what lets the enum values address
    // FTextFields directly.
    for (int i = 0; i < ContactTextFieldCount; ++i)
        FTextFields[i] = FieldByName(TextFieldNames[static_cast<std::size_t>(i)]);
    FFamilyLevel = FieldByName(u"FamilyLevel");
    FFamilySide = FieldByName(u"FamilySide");
    FPledgeReceived = FieldByName(u"PledgeReceived");
    FOrgAddressOutOfSync = FieldByName(u"OrgAddressOutOfSync");
    FOrgPhoneOutOfSync = FieldByName(u"OrgPhoneOutOfSync");
    FPledgeAmount = FieldByName(u"PledgeAmount");
    FPledgeFrequency = FieldByName(u"PledgeFrequency");
    FAveMonthlyGift = FieldByName(u"AveMonthlyGift");
    FGoodUntil = FieldByName(u"GoodUntil");
    FMonthlyPledge = FieldByName(u"MonthlyPledge");
    FLastGiftDate = FieldByName(u"LastGiftDate");
    FZelPhaseID = FieldByName(u"ZelPhaseID");
    FDeceased = FieldByName(u"Deceased");
    FNextAsk = FieldByName(u"NextAsk");
    FNeverAsk = FieldByName(u"NeverAsk");
    FAppealsSinceLastGift = FieldByName(u"AppealsSinceLastGift");
    FPledgeStartDate = FieldByName(u"PledgeStartDate");
    FMailingAddressIsDeliverable = FieldByName(u"MailingAddressIsDeliverable");
    FPhoneIsOperational = FieldByName(u"PhoneIsOperational");
    FEmailIsOperational = FieldByName(u"EmailIsOperational");
    FFileAs = FieldByName(u"FileAs");
}

void TOrvCoreContactTable::DoAfterOpen()
{
    // A column whose field is not a TBCDField is passed over and keeps its default display. The
    // inherited step comes last, so it finds the currency columns already handled.
    for (const char16_t* name : CurrencyFields)
        if (auto* field = dynamic_cast<TBCDField*>(FieldByName(name)))
            HandleCurrencyField(field);
    TOrvZelTable::DoAfterOpen();
}

WideString TOrvCoreContactTable::GetWideStringValue(int Index) const
{
    // Called for its exception alone; the returned name is dropped. Without it, an index of -1 or
    // 34 would read outside FTextFields.
    ContactTextFieldName(Index);
    return GetAsWideString(FTextFields[Index]);
}

void TOrvCoreContactTable::SetWideStringValue(int Index, const WideString& Value)
{
    // The same range check, made before anything is written.
    ContactTextFieldName(Index);
    SetAsWideString(FTextFields[Index], Value);
}

namespace {

// Turns the "no date" value 0 into Null, so that day zero is not stored as a real date. The
// getters turn Null back into 0, so an empty date survives a round trip. A value such as 0.5 is
// not 0 and is written as it is.
void SetDateOrNone(TField* Field, TDateTime Value)
{
    if (Value == 0)
        Field->Clear();
    else
        Field->SetAsDateTime(Value);
}

} // namespace

Integer TOrvCoreContactTable::GetQFamilyLevel() const { return FFamilyLevel->AsInteger(); }
Integer TOrvCoreContactTable::GetQFamilySide() const { return FFamilySide->AsInteger(); }
bool TOrvCoreContactTable::GetQPledgeReceived() const { return FPledgeReceived->AsBoolean(); }
void TOrvCoreContactTable::SetQPledgeReceived(bool Value) { FPledgeReceived->SetAsBoolean(Value); }
bool TOrvCoreContactTable::GetQOrgAddressOutOfSync() const { return FOrgAddressOutOfSync->AsBoolean(); }
bool TOrvCoreContactTable::GetQOrgPhoneOutOfSync() const { return FOrgPhoneOutOfSync->AsBoolean(); }
Currency TOrvCoreContactTable::GetQPledgeAmount() const { return CurrencyOrZero(FPledgeAmount); }
// The number is a TimeFrameID, the key that the combo list for this column offers.
Integer TOrvCoreContactTable::GetQPledgeFrequency() const { return FPledgeFrequency->AsInteger(); }
void TOrvCoreContactTable::SetQPledgeFrequency(Integer Value) { FPledgeFrequency->SetAsInteger(Value); }
Currency TOrvCoreContactTable::GetQAveMonthlyGift() const { return CurrencyOrZero(FAveMonthlyGift); }
TOrvDate TOrvCoreContactTable::GetQGoodUntil() const { return DateOrNone(FGoodUntil); }
Currency TOrvCoreContactTable::GetQMonthlyPledge() const { return CurrencyOrZero(FMonthlyPledge); }
TOrvDate TOrvCoreContactTable::GetQLastGiftDate() const { return DateOrNone(FLastGiftDate); }
// Holds a ZelPhaseID key, matching the rows of table ZelPhase in the combo list.
Integer TOrvCoreContactTable::GetQZelPhaseID() const { return FZelPhaseID->AsInteger(); }
void TOrvCoreContactTable::SetQZelPhaseID(Integer Value) { FZelPhaseID->SetAsInteger(Value); }
bool TOrvCoreContactTable::GetQDeceased() const { return FDeceased->AsBoolean(); }
// Tests for Null itself instead of using DateOrNone, since this column carries a time of day and
// the TOrvDate getters deal in whole days.
TDateTime TOrvCoreContactTable::GetQNextAsk() const { return FNextAsk->IsNull() ? 0 : FNextAsk->AsDateTime(); }
void TOrvCoreContactTable::SetQNextAsk(TDateTime Value) { SetDateOrNone(FNextAsk, Value); }
bool TOrvCoreContactTable::GetQNeverAsk() const { return FNeverAsk->AsBoolean(); }
void TOrvCoreContactTable::SetQNeverAsk(bool Value) { FNeverAsk->SetAsBoolean(Value); }
Integer TOrvCoreContactTable::GetQAppealsSinceLastGift() const { return FAppealsSinceLastGift->AsInteger(); }
TOrvDate TOrvCoreContactTable::GetQPledgeStartDate() const { return DateOrNone(FPledgeStartDate); }
// Passing 0 clears the column, as with NextAsk.
void TOrvCoreContactTable::SetQPledgeStartDate(TOrvDate Value) { SetDateOrNone(FPledgeStartDate, Value); }
bool TOrvCoreContactTable::GetQMailingAddressIsDeliverable() const { return FMailingAddressIsDeliverable->AsBoolean(); }
void TOrvCoreContactTable::SetQMailingAddressIsDeliverable(bool Value)
{
    FMailingAddressIsDeliverable->SetAsBoolean(Value);
}
bool TOrvCoreContactTable::GetQPhoneIsOperational() const { return FPhoneIsOperational->AsBoolean(); }
void TOrvCoreContactTable::SetQPhoneIsOperational(bool Value) { FPhoneIsOperational->SetAsBoolean(Value); }
bool TOrvCoreContactTable::GetQEmailIsOperational() const { return FEmailIsOperational->AsBoolean(); }
void TOrvCoreContactTable::SetQEmailIsOperational(bool Value) { FEmailIsOperational->SetAsBoolean(Value); }

// Reads the current row through a pointer that is null until the first binding, so the table must
// have been opened before.
WideString TOrvCoreContactTable::SyncItemDescription() { return GetAsWideString(FFileAs); }
