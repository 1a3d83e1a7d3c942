/*
 * Applies the rules of the contact table around edit, post and delete. Entering edit or insert
 * copies the values the rules compare into FPreEdit; a post then lets the name, address, phone and
 * e-mail helpers check their columns, copies the main address, phone and e-mail, and settles
 * region, phase, pledge and referrer. After the post, a region that differs from the one its place
 * belongs to is settled with the user through the companion region tables, and new account IDs get
 * DonorAccount rows. The helpers exist while the table is open, so the rules need an open table.
 */
#include "OrvContactTable.h"

#include "Clock.h"
#include "ContactGiftData.h"
#include "DBFields.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvGiftTable.h"
#include "OrvKivAddress.h"
#include "OrvKivEmailWeb.h"
#include "OrvKivNameInfo.h"
#include "OrvKivPhone.h"
#include "OrvListTable.h"
#include "OrvPickForm.h"
#include "OrvQVDBUtils.h"
#include "OrvRegionTable.h"
#include "OrvStringContainer.h"
#include "OrvSystem.h"
#include "RegionCollisionForm.h"
#include "SysUtils.h"
#include "Shell.h"
#include "WinUser.h"
#include "Forms.h"
#include "ZelConnection.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvContactTable, SPledgeFrequencyNone, "Because no pledge amount is given, the pledge frequency will be set to none.");
ORV_RESOURCESTRING(OrvContactTable, SPledgeFrequencyMonthly, "Because a pledge amount is given, the pledge frequency will be set to monthly.");
ORV_RESOURCESTRING(OrvContactTable, SPhasePartnerFinancial, "Because a pledge is given, the Zel Phase will be set to PARTNER-Financial.");
ORV_RESOURCESTRING(OrvContactTable, SPhaseWithoutPledge, "Because no pledge is given, the Zel Phase will be set to ");
ORV_RESOURCESTRING(OrvContactTable, SDeceasedNeverAsk, "Because this person is deceased, their Zel phase will be changed to \"Never Ask\".");
ORV_RESOURCESTRING(OrvContactTable, SPhaseNeverAsk, "Because of this person's phase, \"Never Ask\" will be checked.");
ORV_RESOURCESTRING(OrvContactTable, SNeverAskBlanksNextAsk, "Because this person is set to Never Ask, their Next Ask will be blanked out.");
ORV_RESOURCESTRING(OrvContactTable, SZipInRegion, "The zipcode %s is already associated with the region: \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SKeepZipInRegion, "Continue associating the zipcode %s with \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SMoveZipToRegion, "Associate the zipcode %s with \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SPlaceInRegion, "%s is already associated with the region: \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SKeepPlaceInRegion, "Continue associating %s with \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SMovePlaceToRegion, "Associate %s with \"%s\".");
ORV_RESOURCESTRING(OrvContactTable, SCannotDeleteOwnRecord, "You can't delete your own record.");
ORV_RESOURCESTRING(OrvContactTable, SConfirmDelete, "Are you sure you want to delete ");
ORV_RESOURCESTRING(OrvContactTable, SNoEmailAddress, "No email address for ");
} // namespace

namespace {

// The columns the rules derive, which imports and exports leave alone.
const char16_t* const NoImportFields[] = {
    u"MailingAddressIsDeliverable", u"MailingAddressBlock", u"MailingAddress", u"MailingCity", u"MailingState",
    u"MailingZip", u"MailingCountry", u"MainPhoneType", u"Phone", u"PhoneIsOperational", u"PhoneIsOperationalMask",
    u"PhoneCountryIDs", u"MainEmailType", u"Email", u"EmailIsOperational", u"Email1IsOperational",
    u"Email2IsOperational", u"Email3IsOperational", u"FileAs", u"FileAsIsCustom", u"ShortNameIsCustom",
    u"GreetingIsCustom", u"FullNameIsCustom", u"MonthlyPledge", u"FirstGiftDate", u"LastGiftDate", u"YearTotal",
    u"GoodUntil", u"AveMonthlyGift", u"LastDateInAve", u"LastGiftAmount", u"PrevYearTotal", u"LifetimeTotal",
    u"LargestGift", u"TwelveMonthTotal", u"LastActivity", u"LastAppointment", u"LastPhoneCall", u"LastLetter",
    u"LastThank", u"LastPreCall", u"RejectedDuplicateContactIDs", u"AppealsSinceLastGift",
};

const char16_t* const NoImportAddressFields[] = {
    u"AddressIsDeliverable", u"AddressBlock", u"AddressBlockIsCustom", u"CountryID"};

// The export list opens with the columns people look for first.
const char16_t* const LeadingExportFields[] = {
    u"FileAs", u"FullName", u"Greeting", u"ShortName", u"MailingAddressBlock", u"MailingAddressIsDeliverable",
    u"Phone", u"PhoneIsOperational", u"Email", u"EmailIsOperational",
};

} // namespace

// The values a row had as it entered edit or insert mode.
struct TOrvContactTable::TPreEditValues {
    WideString Region;
    TOrvDate PledgeStartDate = 0;
    bool PledgeReceived = false;
    Currency PledgeAmount;
    Integer PledgeFrequency = 0;
    Integer ZelPhaseID = 0;
    bool NeverAsk = false;
    TDateTime NextAsk = 0;
    WideString OrgAccountIDs;
};

TOrvContactTable::TOrvContactTable(TComponent* AOwner)
    : TOrvCoreContactTable(AOwner), FPreEdit(std::make_unique<TPreEditValues>())
{
    SetTrimTextFields(true);
    for (const char16_t* name : NoImportFields)
        NoImportFieldNames()->Add(name);
    for (const char16_t* prefix : {u"Home", u"Business", u"Other"})
        for (const char16_t* name : NoImportAddressFields)
            NoImportFieldNames()->Add(WideString(prefix) + name);

    FRegionLocations = new TOrvRegionLocationTable(this);
    FRegionLocations->SetIndexName(u"CityStateZip");
    FRegions = new TOrvRegionTable(this);
    FRegions->SetIndexName(u"RegionID");
    FRegions->SetRegionLocation(FRegionLocations);
}

TOrvContactTable::~TOrvContactTable()
{
    // Freed without delete (a local or member), it does here what
    // BeforeDestruction does otherwise: closes while whole (closing uses the
    // helpers), then frees what it owns, the companion tables among them,
    // whose closing must not find this table half destroyed.
    Destroying();
    // Once this destructor has ended, a virtual call from a base class no longer reaches this
    // class's InternalClose, and the helpers would not be freed.
    if (Active())
        Close();
    DestroyComponents();
}

const TClassInfo& TOrvContactTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactTable>(u"TOrvContactTable", &TOrvCoreContactTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvContactTable::SetConnection(TADOConnection* Value)
{
    TOrvCoreContactTable::SetConnection(Value);
    FRegionLocations->SetConnection(Value);
    FRegions->SetConnection(Value);
    if (FCalcGiftTable)
        FCalcGiftTable->SetConnection(Value);
}

// ---- open and close ----

// The views come before the display names are gathered (they label the name,
// address, phone and e-mail columns) and before the AfterOpen handlers run.
void TOrvContactTable::DoAfterOpen()
{
    FNameInfo = new TNameInfoHelper(this);
    FAddressInfo = new TAddressInfoHelper(this);
    FPhoneInfo = new TPhoneInfoHelper(this);
    FEmailInfo = new TEmailInfoHelper(this);
    FWebInfo = new TWebInfoHelper(this);
    FRegionLocations->Open();
    FRegions->Open();
    TOrvCoreContactTable::DoAfterOpen();
}

void TOrvContactTable::InternalClose()
{
    if (FRegions)
        FRegions->Close();
    if (FRegionLocations)
        FRegionLocations->Close();
    // The helpers go in the reverse order of DoAfterOpen and are set to null, so the getters below
    // return null while the table is closed and a second close deletes nothing.
    delete FWebInfo;
    FWebInfo = nullptr;
    delete FEmailInfo;
    FEmailInfo = nullptr;
    delete FPhoneInfo;
    FPhoneInfo = nullptr;
    delete FAddressInfo;
    FAddressInfo = nullptr;
    delete FNameInfo;
    FNameInfo = nullptr;
    TOrvCoreContactTable::InternalClose();
}

// ---- IContactTable ----

Integer TOrvContactTable::GetContactCountryID()
{
    ForceAssigned(FAddressInfo, u"AddressInfo");
    return FAddressInfo->GetAddress(FAddressInfo->GetQMainAddressType())->GetQCountryID();
}

// The table owns these objects and frees them when it closes, so a caller must not keep a pointer
// across a close and has to expect null before an open.
TNameInfo* TOrvContactTable::GetNameInfo() { return FNameInfo; }
TAddressInfo* TOrvContactTable::GetAddressInfo() { return FAddressInfo; }
TPhoneInfo* TOrvContactTable::GetPhoneInfo() { return FPhoneInfo; }
TEmailInfo* TOrvContactTable::GetEmailInfo() { return FEmailInfo; }
TWebInfo* TOrvContactTable::GetWebInfo() { return FWebInfo; }
IKivDatabase* TOrvContactTable::GetKivDatabase() { return GetConnection(); }

WideString TOrvContactTable::GetOrgAbbrev() { return GetConnection()->GetStrProp(skOrgAbbrev); }

// ---- entering edit and insert ----

void TOrvContactTable::CapturePreEditValues()
{
    FPreEdit->Region = GetWideStringValue(ctRegion);
    FPreEdit->PledgeStartDate = GetQPledgeStartDate();
    FPreEdit->PledgeReceived = GetQPledgeReceived();
    FPreEdit->PledgeAmount = GetQPledgeAmount();
    FPreEdit->PledgeFrequency = GetQPledgeFrequency();
    FPreEdit->ZelPhaseID = GetQZelPhaseID();
    FPreEdit->NeverAsk = GetQNeverAsk();
    FPreEdit->NextAsk = GetQNextAsk();
    FPreEdit->OrgAccountIDs = GetWideStringValue(ctOrgAccountIDs);
    if (FAddressInfo)
        FAddressInfo->CheckAfterEditOrInsert();
}

void TOrvContactTable::DoAfterInsert()
{
    // The inherited handlers run first, so what they put into the new row belongs to its starting
    // values and does not count as a change by the user.
    TOrvCoreContactTable::DoAfterInsert();
    CapturePreEditValues();
}

void TOrvContactTable::DoAfterEdit()
{
    TOrvCoreContactTable::DoAfterEdit();
    CapturePreEditValues();
}

// ---- before post ----

void TOrvContactTable::DoBeforePost()
{
    const Integer id = GetQID();
    if (id == 0 || id == -1)
        throw EOrvInternalError(u"ContactID can not be 0 or -1.");
    TOrvCoreContactTable::DoBeforePost();
    RunBeforePostRules();
}

void TOrvContactTable::RunBeforePostRules()
{
    ForceAssigned(FNameInfo, u"NameInfo");
    FAddressInfo->CheckCountryIDsBeforePost();
    FNameInfo->CheckBeforePost();
    FAddressInfo->CheckBeforePost();
    FPhoneInfo->CheckBeforePost();
    FEmailInfo->CheckBeforePost();
    // Has to follow the helpers' checks, which may still change the columns copied here, and
    // precede CheckExpectedRegion, which looks up the MailingCity, MailingState and MailingZip
    // written by it.
    CopyMainAddressPhoneAndEmail();
    CheckExpectedRegion();
    CheckPhaseAndPledgeRules();
    CheckReferrer();
    // Comes after the phase and pledge rules because they can change PledgeFrequency, one of the
    // values compared here; a frequency set to monthly by rule thus leads to a new calculation as
    // well.
    CheckPledgeChange();
    // Last, because a Cancel in one of the rules leaves by exception, and the texts of an
    // unfinished edit would otherwise already be in the lists.
    AddToValueLists();
}

void TOrvContactTable::CopyMainAddressPhoneAndEmail()
{
    const TSingleAddressInfo* address = FAddressInfo->GetAddress(FAddressInfo->GetQMainAddressType());
    const bool mailingFromCountry = address->GetQCountryID() == GetConnection()->GetMailingFromCountryID();
    SetStringFieldTo(FieldByName(u"MailingAddress"), address->GetWideStringValue(afStreetAddress));
    SetStringFieldTo(FieldByName(u"MailingCity"), address->GetWideStringValue(afCity));
    SetStringFieldTo(FieldByName(u"MailingState"), address->GetWideStringValue(afStateProvince));
    SetStringFieldTo(FieldByName(u"MailingZip"), address->GetWideStringValue(afPostalCode));
    // The country is left blank for mail within the mailing-from country. With Canada as that
    // country, a Canadian address gets an empty MailingCountry and a French one keeps its country
    // text.
    SetStringFieldTo(FieldByName(u"MailingCountry"),
                     mailingFromCountry ? WideString() : address->GetWideStringValue(afCountry));
    SetStringFieldTo(FieldByName(u"MailingAddressBlock"), address->GetWideStringValue(afAddressBlock));
    SetBooleanFieldTo(FieldByName(u"MailingAddressIsDeliverable"), address->GetBooleanValue(afAddressIsDeliverable));

    const TSinglePhoneInfo* phone = FPhoneInfo->GetPhone(FPhoneInfo->GetQMainPhoneType());
    SetStringFieldTo(FieldByName(u"Phone"), phone->GetQText());
    SetBooleanFieldTo(FieldByName(u"PhoneIsOperational"), phone->GetQIsOperational());

    const TSingleEmailInfo* email = FEmailInfo->GetEmail(FEmailInfo->GetQMainEmailType());
    SetStringFieldTo(FieldByName(u"Email"), email->GetQText());
    SetBooleanFieldTo(FieldByName(u"EmailIsOperational"), email->GetQIsOperational());
}

// The region of the mailing address's location, found with its postal code
// first and as a whole city second; empty for an unknown place.
WideString TOrvContactTable::FindExpectedRegion()
{
    ForceAssigned(FRegionLocations, u"RegionLocation");
    ForceAssigned(FRegions, u"Region");
    const WideString city = GetWideStringValue(ctMailingCity);
    const WideString state = GetWideStringValue(ctMailingState);
    // The second search runs only when the first fails, and either leaves the location table on
    // the row it found, whose region is read next. A known city with an unknown zip thus still
    // gets a region.
    if (!FRegionLocations->Find_CityStateZip(city, state, GetWideStringValue(ctMailingZip)) &&
        !FRegionLocations->Find_CityState(city, state))
        return {};
    return ListTable_DescFromID(FRegions, FRegionLocations->GetQRegionID());
}

void TOrvContactTable::CheckExpectedRegion()
{
    FExpectedRegion = FindExpectedRegion();
    const WideString region = GetWideStringValue(ctRegion);
    if (region == FExpectedRegion)
        return;
    // A region the user chose in this edit stays; the after-post step asks
    // whether the place should follow it.
    if (region != FPreEdit->Region && !region.empty())
        return;
    // Reached when the user did not touch the region or blanked it. A contact moved from a place
    // in North to one in South changes from North to South; moved to an unknown place, it loses
    // North, as the expected region is then empty.
    SetStringFieldTo(FieldByName(u"Region"), FExpectedRegion);
}

// A rule changes a column the user did not touch without a word; one the
// user changed in this edit only after he agreed. Cancel leaves the row in
// edit mode.
void TOrvContactTable::ConfirmRule(bool UserChangedColumn, const WideString& Message)
{
    if (!UserChangedColumn)
        return;
    const WideString caption = GetAsWideString(FieldByName(u"ShortName"));
    // Cancel and closing the box both end in Abort, an exception without a message, so the later
    // rules and the post do not run. Changes that earlier rules made in this pass stay in the row.
    if (MessageBoxW(nullptr, Message, caption, MB_OKCANCEL) != IDOK)
        Abort();
}

WideString TOrvContactTable::PhaseName(Integer PhaseID, const WideString& SeededName)
{
    Variant value;
    GetSqlResultDef(GetConnection(), u"SELECT Description FROM ZelPhase WHERE ZelPhaseID = " + IntToStr(PhaseID),
                    Variant(SeededName), value);
    return VarToWideStr(value);
}

void TOrvContactTable::CheckPhaseAndPledgeRules()
{
    const bool pledged = GetQPledgeAmount() != Currency(0);
    TField* frequency = FieldByName(u"PledgeFrequency");
    TField* phase = FieldByName(u"ZelPhaseID");
    // Both lambdas read the field when called, so a change by one rule counts as a change for the
    // next. A deceased contact whose pledge is gone first leaves PARTNER-Financial for Special or
    // Pray, and then the deceased rule asks even if the user left the phase alone, because it now
    // differs from the pre-edit one.
    const auto frequencyChanged = [&] { return GetQPledgeFrequency() != FPreEdit->PledgeFrequency; };
    const auto phaseChanged = [&] { return GetQZelPhaseID() != FPreEdit->ZelPhaseID; };

    // The order of the rules matters, as each works on what the ones before left: being deceased
    // sets the phase, the phase sets NeverAsk, and NeverAsk blanks NextAsk, all in one post.
    if (!pledged && GetQPledgeFrequency() != 0) {
        ConfirmRule(frequencyChanged(),
                    WideLoadResString(&SPledgeFrequencyNone));
        SetIntegerFieldTo(frequency, 0);
    }
    if (pledged && GetQPledgeFrequency() == 0) {
        ConfirmRule(frequencyChanged(),
                    WideLoadResString(&SPledgeFrequencyMonthly));
        SetIntegerFieldTo(frequency, 1);
    }
    if (pledged && GetQZelPhaseID() != zpPartnerFinancial) {
        ConfirmRule(phaseChanged(), WideLoadResString(&SPhasePartnerFinancial));
        SetIntegerFieldTo(phase, zpPartnerFinancial);
    }
    if (!pledged && GetQZelPhaseID() == zpPartnerFinancial) {
        const TOrvDate lastGift = GetQLastGiftDate();
        // The year is a sliding 365 days and not the calendar year; a last gift date of 0 means
        // none. On 1 March 2005 a gift of 1 March 2004 is exactly 365 days old and still counts,
        // one of 29 February 2004 does not.
        const bool gaveThisYear = lastGift != 0 && lastGift >= GetOrvDate(Date()) - 365;
        const Integer newPhase = gaveThisYear ? zpPartnerSpecial : zpPartnerPray;
        const WideString name = PhaseName(newPhase, gaveThisYear ? u"PARTNER-Special" : u"PARTNER-Pray");
        ConfirmRule(phaseChanged(), WideLoadResString(&SPhaseWithoutPledge) + name + u".");
        SetIntegerFieldTo(phase, newPhase);
    }
    if (GetQDeceased() && GetQZelPhaseID() != zpNeverAsk90 && GetQZelPhaseID() != zpNeverAsk) {
        ConfirmRule(phaseChanged(),
                    WideLoadResString(&SDeceasedNeverAsk));
        SetIntegerFieldTo(phase, zpNeverAsk);
    }
    if ((GetQZelPhaseID() == zpNeverAsk90 || GetQZelPhaseID() == zpNeverAsk) && !GetQNeverAsk()) {
        ConfirmRule(GetQNeverAsk() != FPreEdit->NeverAsk,
                    WideLoadResString(&SPhaseNeverAsk));
        SetBooleanFieldTo(FieldByName(u"NeverAsk"), true);
    }
    if (GetQNeverAsk() && GetQNextAsk() != 0) {
        ConfirmRule(GetQNextAsk() != FPreEdit->NextAsk,
                    WideLoadResString(&SNeverAskBlanksNextAsk));
        SetDateFieldTo(FieldByName(u"NextAsk"), 0);
    }
}

void TOrvContactTable::CheckReferrer()
{
    const WideString referrer = GetWideStringValue(ctReferredBy);
    if (referrer.empty())
        return;
    TOrvStringList lines;
    lines.SetText(GetWideStringValue(ctReferredByList));
    if (lines.IndexOf(referrer) >= 0)
        return;
    lines.Add(referrer);
    // Text() ends the last line with a line break too; Trim takes it off so the column holds just
    // the names, one to a line.
    SetStringFieldTo(FieldByName(u"ReferredByList"), Trim(lines.Text()));
}

void TOrvContactTable::CheckPledgeChange()
{
    // A pledge turned on in this edit starts today unless the user changed the start date himself.
    // If today differs from the pre-edit date, the test below then also has the gift figures
    // calculated again.
    if (!FPreEdit->PledgeReceived && GetQPledgeReceived() && GetQPledgeAmount() > Currency(0) &&
        GetQPledgeStartDate() == FPreEdit->PledgeStartDate)
        SetDateFieldTo(FieldByName(u"PledgeStartDate"), GetOrvDate(Date()));
    if (GetQPledgeAmount() != FPreEdit->PledgeAmount || GetQPledgeFrequency() != FPreEdit->PledgeFrequency ||
        GetQPledgeStartDate() != FPreEdit->PledgeStartDate)
        SetContactGiftData();
}

void TOrvContactTable::AddToValueLists()
{
    TOrvZelConnection* connection = GetConnection();
    // Some lists come as containers that may be null, the rest as plain string lists, hence two
    // lambdas. Blank texts and texts already present are passed over, so a list does not grow with
    // each post.
    const auto addToContainer = [](TOrvStringContainer* Container, const WideString& Text) {
        if (Container && !Text.empty() && Container->Strings()->IndexOf(Text) < 0)
            Container->Strings()->Add(Text);
    };
    addToContainer(connection->UserStatusList(), GetWideStringValue(ctUserStatus));
    addToContainer(connection->ChurchList(), GetWideStringValue(ctChurchName));

    const auto addToList = [](TOrvStringList* List, const WideString& Text) {
        if (!Text.empty() && List->IndexOf(Text) < 0)
            List->Add(Text);
    };
    addToList(connection->TitleList(), GetAsWideString(FieldByName(u"Title")));
    addToList(connection->SpouseTitleList(), GetAsWideString(FieldByName(u"SpouseTitle")));
    addToList(connection->LastNameList(), GetAsWideString(FieldByName(u"LastName")));
    addToList(connection->SuffixList(), GetAsWideString(FieldByName(u"Suffix")));
    addToList(connection->MailingCityList(), GetWideStringValue(ctMailingCity));
    addToList(connection->MailingStateList(), GetWideStringValue(ctMailingState));
}

// ---- after post ----

void TOrvContactTable::DoAfterPost()
{
    // Taken before CheckRegionAssociation, which can edit and post this row again: the nested pass
    // overwrites FExpectedRegion and captures new pre-edit values, after which a change of the
    // account IDs could no longer be seen.
    const WideString expectedRegion = FExpectedRegion;
    const bool orgAccountsChanged = GetWideStringValue(ctOrgAccountIDs) != FPreEdit->OrgAccountIDs;
    CheckRegionAssociation(expectedRegion);
    if (orgAccountsChanged)
        AssertOrgAccountIDs();
    TOrvCoreContactTable::DoAfterPost();
}

// The contact's region was set back to the one its place belongs to.
void TOrvContactTable::RestoreExpectedRegion(const WideString& ExpectedRegion)
{
    // This Edit and Post run the whole set of rules again from inside DoAfterPost. The nesting
    // ends there, because the region now equals the expected one and CheckRegionAssociation
    // returns at once.
    Edit();
    SetWideStringValue(ctRegion, ExpectedRegion);
    Post();
}

void TOrvContactTable::CheckRegionAssociation(const WideString& ExpectedRegion)
{
    const WideString region = GetWideStringValue(ctRegion);
    const WideString city = GetWideStringValue(ctMailingCity);
    const WideString state = GetWideStringValue(ctMailingState);
    // CheckExpectedRegion has already replaced a blank region by the expected one, so a difference
    // here means a region the user chose himself. Without both city and state there is no place to
    // attach it to.
    if (region == ExpectedRegion || city.empty() || state.empty())
        return;

    if (ExpectedRegion.empty()) {
        // An unknown place joins the region the user chose.
        FRegionLocations->AddLocation(FRegions->GetForcedRegionIDForDesc(region), city, state, WideString());
        return;
    }

    const WideString zip = GetWideStringValue(ctMailingZip);
    const WideString place = city + u", " + state;
    const int zipPortion = static_cast<int>(GetConnection()->GetIntProp(skRegionZipPortion));
    const WideString zipPart = RegionZipPart(zip, zipPortion);

    // Searched again because the table may stand elsewhere by now, and in the same order as
    // FindExpectedRegion, so the location asked about is the one that gave the expected region.
    if (!zip.empty() && FRegionLocations->Find_CityStateZip(city, state, zip)) {
        const Integer locationID = FRegionLocations->GetQID();
        const int choice = AskRegionCollision(
            WideFormat(WideLoadResString(&SZipInRegion), {zipPart, ExpectedRegion}),
            WideFormat(WideLoadResString(&SKeepZipInRegion), {zipPart, ExpectedRegion}),
            WideFormat(WideLoadResString(&SMoveZipToRegion), {zipPart, region}), WideString());
        if (choice == 2)
            MoveLocationToRegion(locationID, region);
        else
            RestoreExpectedRegion(ExpectedRegion);
        return;
    }

    // Here the city is known but not its zip, so a third way is offered if the contact has one.
    // With Springfield in North and the user choosing South, 2 moves Springfield to South, while 3
    // adds the zip alone to South: FindExpectedRegion tries the zip first, so later contacts with
    // that zip get South and others in Springfield stay in North.
    if (FRegionLocations->Find_CityState(city, state)) {
        const Integer locationID = FRegionLocations->GetQID();
        const int choice = AskRegionCollision(
            WideFormat(WideLoadResString(&SPlaceInRegion), {place, ExpectedRegion}),
            WideFormat(WideLoadResString(&SKeepPlaceInRegion), {place, ExpectedRegion}),
            WideFormat(WideLoadResString(&SMovePlaceToRegion), {place, region}),
            zip.empty() ? WideString() : WideFormat(WideLoadResString(&SMoveZipToRegion), {zipPart, region}));
        if (choice == 2)
            MoveLocationToRegion(locationID, region);
        else if (choice == 3)
            FRegionLocations->AddLocation(FRegions->GetForcedRegionIDForDesc(region), city, state, zip);
        else
            RestoreExpectedRegion(ExpectedRegion);
    }
}

void TOrvContactTable::MoveLocationToRegion(Integer LocationID, const WideString& Region)
{
    // The region may be new; adding it can move the location table, so the
    // location is found again by its key afterwards.
    const Integer regionID = FRegions->GetForcedRegionIDForDesc(Region);
    FRegionLocations->ForceID(LocationID);
    FRegionLocations->Edit();
    FRegionLocations->SetQRegionID(regionID);
    FRegionLocations->SafePost();
}

// ---- deleting ----

void TOrvContactTable::DoBeforeDelete()
{
    TOrvCoreContactTable::DoBeforeDelete();
    // Checked before FDeleteWithoutAsking, which spares the question below but does not lift this
    // ban.
    if (GetQID() == 1) {
        MessageBoxW(nullptr, WideLoadResString(&SCannotDeleteOwnRecord), Application()->Title(), MB_OK | MB_ICONERROR);
        Abort();
    }
    if (FDeleteWithoutAsking)
        return;
    const WideString question =
        WideLoadResString(&SConfirmDelete) + GetAsWideString(FieldByName(u"ShortName")) + u"?";
    if (MessageBoxW(nullptr, question, Application()->Title(), MB_YESNOCANCEL | MB_ICONWARNING) != IDYES)
        Abort();
}

// ---- operations ----

void TOrvContactTable::RecalculateFields()
{
    // Taking the current values as the pre-edit ones makes the rules apply without asking, except
    // where one rule changes a column that another has just set.
    CapturePreEditValues();
    RunBeforePostRules();
    if (InEditMode())
        SafePost();
}

void TOrvContactTable::SetContactGiftData()
{
    TOrvDate oldGoodUntil = 0;
    SetContactGiftData(oldGoodUntil);
}

void TOrvContactTable::SetContactGiftData(TOrvDate& OldGoodUntil)
{
    // Made once and kept open for later calls, with the index that orders gifts by contact and
    // date. It is a table of its own, so reading it does not move a gift table that is open
    // elsewhere.
    if (!FCalcGiftTable) {
        FCalcGiftTable = new TOrvCoreGiftTable(this);
        FCalcGiftTable->SetConnection(Connection());
        FCalcGiftTable->SetIndexName(u"contact_date_asc");
    }
    if (!FCalcGiftTable->Active())
        FCalcGiftTable->Open();
    ::SetContactGiftData(this, FCalcGiftTable, &OldGoodUntil);
}

WideString TOrvContactTable::FullNameForID(Integer ID)
{
    // Moves the table to the contact and leaves it there; a caller who needs the old row has to go
    // back himself.
    if (!GotoID(ID))
        return u"Not Found";
    return GetAsWideString(FieldByName(u"FullName"));
}

void TOrvContactTable::PickReferrer()
{
    TOrvStringList names;
    InitValueList(GetConnection()->CheckEngine(), u"ReferredByList", u"Contact", INT_MAX, &names);
    // Contacts without referrers add no blank choice.
    const int blank = names.IndexOf(WideString());
    if (blank >= 0)
        names.Delete(blank);
    TField* field = FieldByName(u"ReferredByList");
    PickFromDB(&names, field);
    SetStringFieldTo(field, Trim(GetAsWideString(field)));
}

void TOrvContactTable::SendEmail()
{
    // Email is the copy that CopyMainAddressPhoneAndEmail makes at post time, so an address
    // changed in the current edit is used after it has been posted.
    const WideString email = GetWideStringValue(ctEmail);
    if (email.empty())
        throw EOrvUserError(WideLoadResString(&SNoEmailAddress) + GetAsWideString(FieldByName(u"ShortName")));
    ShellOpenFile(u"mailto:" + email, WideString(), WideString(), SW_SHOWNORMAL);
}

void TOrvContactTable::ScanAndAddRejectedDuplicateID(Integer ID)
{
    // IDs are compared as whole entries of the comma text: with 12,40 stored, adding 40 changes
    // nothing and posts nothing, adding 4 gives 12,40,4.
    const WideString text = IntToStr(ID);
    TOrvStringList ids;
    ids.SetCommaText(GetWideStringValue(ctRejectedDuplicateContactIDs));
    if (ids.IndexOf(text) >= 0)
        return;
    ids.Add(text);
    Edit();
    SetWideStringValue(ctRejectedDuplicateContactIDs, ids.CommaText());
    Post();
}

void TOrvContactTable::SetZelPhase(void*, TOrvTable* Table, TField* Field)
{
    auto* contacts = dynamic_cast<TOrvContactTable*>(Table);
    ForceAssigned(contacts, u"ContactTable");
    contacts->Edit();
    // The post runs the phase rules, so the choice need not stand: for a contact with a pledge, a
    // new phase other than zpPartnerFinancial brings up the question, and OK sets it back to that.
    contacts->SetQZelPhaseID(Field->AsInteger());
    contacts->SafePost();
}

void TOrvContactTable::GetExportFields(TOrvStrings* List)
{
    for (const char16_t* name : LeadingExportFields)
        List->AddObject(name, FieldByName(name));
    // The leading fields are already in the list and are passed over by name, so a column is not
    // listed twice. The objects are the table's own fields, valid while these exist.
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = Fields()[i];
        if (List->IndexOf(field->FieldName()) < 0)
            List->AddObject(field->FieldName(), field);
    }
}

void TOrvContactTable::AssertOrgAccountIDs()
{
    TOrvZelConnection* connection = GetConnection();
    const Integer contactID = GetQID();
    TOrvStringList accounts;
    accounts.SetCommaText(GetWideStringValue(ctOrgAccountIDs));
    bool added = false;
    for (int i = 0; i < accounts.Count(); ++i) {
        // Quoted once for both statements. IDs are compared as text, so 0456 and 456 are two
        // accounts.
        const WideString account = FixSQLText(accounts.Strings(i));
        Variant count;
        GetSqlResult(connection,
                     WideFormat(u"SELECT Count(*) FROM DonorAccount WHERE ContactID = %d AND (OrgAccountID = '%s')",
                                {contactID, account}),
                     count);
        // Accounts already linked are skipped, so repeated posts make no duplicates. Rows are
        // added here and not removed: an ID taken off the contact keeps its DonorAccount row.
        if (!count.IsNull() && count.AsInteger() != 0)
            continue;
        connection->Execute(WideFormat(u"INSERT INTO DonorAccount  (DonorAccountID, OrganizationID, ContactID, "
                                       u"OrgAccountID, OrgAccountName) VALUES (%d, %d, %d, '%s', '%s')",
                                       {RandomInteger(), 0, contactID, account,
                                        FixSQLText(GetAsWideString(FieldByName(u"FileAs")))}));
        added = true;
    }
    // Sent once after the loop, and only if a row was added, so listeners are not told of a change
    // that did not happen.
    if (added)
        connection->BroadcastDataChange(scDonorAccount, nullptr);
}
