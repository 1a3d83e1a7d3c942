// The address-book synchronisation's helpers and contact map (see OrvOutlookSyncUtil.h).
#include "OrvOutlookSyncUtil.h"

#include "Clock.h"
#include "DB.h"
#include "DateUtils.h"
#include "OrvDB.h"
#include "OrvSysUtils.h"
#include "OrvQVUtils.h"
#include "OrvTable.h"
#include "UnicodeText.h"

#include <cmath>

namespace {

// The database id is part of the name, so one item can carry the ids and stamps of several
// databases side by side. The text is the key by which stored properties are found again: with
// another format, items that were already synchronised would look as if they had never been.
WideString PropName(const char16_t* Kind, Integer DBID)
{
    return u"OrvZel." + Utf8ToUtf16(std::to_string(DBID)) + u"." + Kind;
}

// Every row of the contact map: the item's property and the contact's column.
struct TContactMapRow {
    const char16_t* Property;
    const char16_t* Column;
};

// Both copy functions walk this table, so a row added here takes effect in both directions at
// once. It suits only values that travel as unchanged text; the notes, the two dates and the
// selected mailing address need conversion and are copied separately.
const TContactMapRow ContactMap[] = {
    {u"Title", u"Title"},
    {u"FirstName", u"FirstName"},
    {u"MiddleName", u"MiddleName"},
    {u"LastName", u"LastName"},
    {u"Suffix", u"Suffix"},
    {u"HomeAddressStreet", u"HomeAddress"},
    {u"HomeAddressCity", u"HomeCity"},
    {u"HomeAddressState", u"HomeState"},
    {u"HomeAddressPostalCode", u"HomeZip"},
    {u"HomeAddressCountry", u"HomeCountry"},
    {u"BusinessAddressStreet", u"BusinessAddress"},
    {u"BusinessAddressCity", u"BusinessCity"},
    {u"BusinessAddressState", u"BusinessState"},
    {u"BusinessAddressPostalCode", u"BusinessZip"},
    {u"BusinessAddressCountry", u"BusinessCountry"},
    {u"OtherAddressStreet", u"OtherAddress"},
    {u"OtherAddressCity", u"OtherCity"},
    {u"OtherAddressState", u"OtherState"},
    {u"OtherAddressPostalCode", u"OtherZip"},
    {u"OtherAddressCountry", u"OtherCountry"},
    {u"AssistantTelephoneNumber", u"AssistantPhone"},
    {u"BusinessTelephoneNumber", u"BusinessPhone"},
    {u"Business2TelephoneNumber", u"BusinessPhone2"},
    {u"BusinessFaxNumber", u"BusinessFax"},
    {u"CallbackTelephoneNumber", u"CallbackPhone"},
    {u"CarTelephoneNumber", u"CarPhone"},
    {u"CompanyMainTelephoneNumber", u"CompanyMainPhone"},
    {u"HomeTelephoneNumber", u"HomePhone"},
    {u"Home2TelephoneNumber", u"HomePhone2"},
    {u"HomeFaxNumber", u"HomeFax"},
    {u"ISDNNumber", u"ISDNPhone"},
    {u"MobileTelephoneNumber", u"MobilePhone"},
    {u"OtherTelephoneNumber", u"OtherPhone"},
    {u"OtherFaxNumber", u"OtherFax"},
    {u"PagerNumber", u"PagerNumber"},
    {u"PrimaryTelephoneNumber", u"PrimaryPhone"},
    {u"RadioTelephoneNumber", u"RadioPhone"},
    {u"TelexNumber", u"TelexPhone"},
    {u"TTYTDDTelephoneNumber", u"TTYTDDPhone"},
    {u"Email1Address", u"Email1"},
    {u"Email2Address", u"Email2"},
    {u"Email3Address", u"Email3"},
    {u"PersonalHomePage", u"PersonalHomePage"},
    {u"BusinessHomePage", u"BusinessHomePage"},
    {u"ComputerNetworkName", u"ComputerNetworkName"},
    {u"FTPSite", u"FTPSite"},
    {u"InternetFreeBusyAddress", u"InternetFreeBusyAddress"},
    {u"NetMeetingAlias", u"NetMeetingAlias"},
    {u"NetMeetingServer", u"NetMeetingServer"},
    {u"UserCertificate", u"UserCertificate"},
    {u"CompanyName", u"CompanyName"},
    {u"Profession", u"Profession"},
    {u"ManagerName", u"ManagerName"},
    {u"AssistantName", u"AssistantName"},
    {u"Department", u"Department"},
    {u"JobTitle", u"JobTitle"},
    {u"OfficeLocation", u"OfficeLocation"},
    {u"ReferredBy", u"ReferredBy"},
    {u"OrganizationalIDNumber", u"OrgAccountIDs"},
    {u"Spouse", u"Spouse"},
    {u"Hobby", u"Hobby"},
    {u"NickName", u"NickName"},
    {u"Children", u"Children"},
    {u"Categories", u"Categories"},
    {u"User1", u"User1"},
    {u"User2", u"User2"},
    {u"User3", u"User3"},
    {u"User4", u"User4"},
};

} // namespace

WideString GetUserPropNameFor_OrvID(Integer DBID) { return PropName(u"ID", DBID); }
WideString GetUserPropNameFor_LastSyncLocal(Integer DBID) { return PropName(u"LastSyncLocal", DBID); }
WideString GetUserPropNameFor_LastSyncRemote(Integer DBID) { return PropName(u"LastSyncRemote", DBID); }
WideString GetUserPropNameFor_NotIDs(Integer DBID) { return PropName(u"NotIDs", DBID); }

bool MsgClassMatches(const WideString& Expected, const WideString& Actual)
{
    const WideString E = Orv_WideLowerCase(Expected), A = Orv_WideLowerCase(Actual);
    // Searching backwards from position 0 can only hit the very start, which makes this a prefix
    // test. The added dot keeps IPM.ContactX from passing as a class below IPM.Contact.
    return A == E || A.rfind(E + u".", 0) == 0;
}

WideString DateTimeToOutlookStr(TDateTime Stamp)
{
    // A day has 86,400,000 milliseconds, so 1.5 becomes 129600000. Rounding, not cutting off,
    // keeps a fraction that lies just under a whole millisecond from losing one.
    return Utf8ToUtf16(std::to_string(static_cast<long long>(std::llround(Stamp * 86400000.0))));
}

// A result of 0 means "no stamp" as well as "unreadable stamp"; callers cannot tell the two apart,
// nor either from the epoch itself.
TDateTime OutlookStrToDateTime(const WideString& Text)
{
    const std::string Digits = Utf16ToUtf8(Text);
    if (Digits.empty())
        return 0;
    std::size_t Used = 0;
    try {
        const long long Ms = std::stoll(Digits, &Used);
        // stoll stops at the first character that is no digit, and Used tells how far it got. For
        // "12x" it is 2 of 3 characters, so the text is refused and not read as 12.
        return Used == Digits.size() ? static_cast<TDateTime>(Ms) / 86400000.0 : 0;
    } catch (const std::exception&) {
        // stoll throws when the text does not start with a number, as with "abc", and when the
        // number does not fit a long long.
        return 0;
    }
}

// With 2026 as the current year the border is 26: 25 gives 2025, while 26 gives 1926, because the
// current year itself already counts as past. A year such as 1850 lies 176 years back and stays;
// 1700 lies 326 back, is cut to 0 and becomes 2000.
Integer BestYearInPastCentury(Integer Year)
{
    Word CurrentYear = 0, Month = 0, Day = 0;
    // The result depends on today's date, so the same two-digit year can land in another century
    // once the year changes.
    DecodeDate(Date(), CurrentYear, Month, Day);
    const Integer C = CurrentYear;
    if (Year > 99) {
        if (std::abs(Year - C) <= 200)
            return Year;
        Year %= 100;
    }
    return Year < C % 100 ? Year + 100 * (C / 100) : Year + 100 * (C / 100 - 1);
}

TPartialDate OrvZelDateToOutlook(TField* MonthField, TField* DayField, TField* YearField)
{
    // The month must lie in 1 to 12 before it is used to look up a month length. A day that is too
    // high needs no test here, since it is cut to the end of the month below.
    if (MonthField->IsNull() || DayField->IsNull() || MonthField->AsInteger() < 1 || MonthField->AsInteger() > 12 ||
        DayField->AsInteger() < 1)
        return {};
    TPartialDate Result;
    Result.Month = static_cast<Word>(MonthField->AsInteger());
    Result.Day = static_cast<Word>(DayField->AsInteger());
    // Without a year the date keeps none, so 29 February survives.
    if (!YearField->IsNull() && YearField->AsInteger() != 0) {
        Result.Year = static_cast<Word>(BestYearInPastCentury(YearField->AsInteger()));
        // The year has to be settled first, since it decides the length of February: 29 February
        // 2023 becomes the 28th.
        Result.Day = std::min(Result.Day, DaysInAMonth(Result.Year, Result.Month));
    } else {
        // The year 2001 only supplies month lengths, so 31 June becomes 30 June. It is no leap
        // year, which is why February gets its 29 days by hand.
        Result.Day = std::min<Word>(Result.Day, Result.Month == 2 ? 29 : DaysInAMonth(2001, Result.Month));
    }
    return Result;
}

void OutlookDateToOrvZel(TField* MonthField, TField* DayField, TField* YearField, const TPartialDate& Date)
{
    if (!Date.IsEmpty()) {
        MonthField->SetAsInteger(Date.Month);
        DayField->SetAsInteger(Date.Day);
        // A date without a year leaves the stored one alone, so a row with 1976 keeps it when only
        // month and day arrive.
        if (Date.Year != 0)
            YearField->SetAsInteger(Date.Year);
    } else if (!MonthField->IsNull() && !DayField->IsNull()) {
        MonthField->Clear();
        DayField->Clear();
    }
}

// Overwrites the mapped properties, blank columns included, and changes the item in memory;
// nothing here saves it.
void CopyOrvZelToOutlookContact(TOrvTable* Contacts, TContactItem& Item, bool WithRTF)
{
    for (const TContactMapRow& Row : ContactMap)
        Item.Set(Row.Property, GetAsWideString(Contacts->FieldByName(Row.Column)));
    Item.Set(u"SelectedMailingAddress", GetAsWideString(Contacts->FieldByName(u"SelectedMailingAddress")));
    // Other programs read the plain text; rich-text notes also travel whole.
    const WideString Notes = GetAsWideString(Contacts->FieldByName(u"Notes"));
    Item.Set(u"Body", RTFToPlainText(Notes));
    // Notes that are not rich text write an empty RTFBody, so an earlier rich version does not
    // stay behind on the item. Without WithRTF the property is not touched.
    if (WithRTF)
        Item.Set(u"RTFBody", IsRTF(Notes) ? Notes : WideString());
    Item.SetDate(u"Anniversary", OrvZelDateToOutlook(Contacts->FieldByName(u"AnniversaryMonth"),
                                                     Contacts->FieldByName(u"AnniversaryDay"),
                                                     Contacts->FieldByName(u"AnniversaryYear")));
    Item.SetDate(u"Birthday", OrvZelDateToOutlook(Contacts->FieldByName(u"BirthdayMonth"),
                                                  Contacts->FieldByName(u"BirthdayDay"),
                                                  Contacts->FieldByName(u"BirthdayYear")));
}

void CopyOutlookContactToOrvZel(const TContactItem& Item, TOrvTable* Contacts, bool WithRTF)
{
    for (const TContactMapRow& Row : ContactMap)
        SetAsWideString(Contacts->FieldByName(Row.Column), Item.Get(Row.Property));
    const WideString Selected = Item.Get(u"SelectedMailingAddress");
    const Integer Mailing = Selected.empty() ? 0 : std::atoi(Utf16ToUtf8(Selected).c_str());
    // A missing, zero or non-numeric selection becomes 1, the home address, so a row without a
    // selection comes back from a round trip with 1.
    Contacts->FieldByName(u"SelectedMailingAddress")->SetAsInteger(Mailing == 0 ? 1 : Mailing);
    // Rich text counts only while its plain text is still the item's body:
    // another program that edited the body knows nothing of the rich text.
    const WideString RTF = WithRTF ? Item.Get(u"RTFBody") : WideString();
    // The export derived Body from the same rich text, so converting it again must give an equal
    // body as long as nobody edited it. If the two differ, the plain body wins and the formatting
    // is given up.
    const bool RTFCurrent = !RTF.empty() && RTFToPlainText(RTF) == Item.Get(u"Body");
    SetAsWideString(Contacts->FieldByName(u"Notes"), RTFCurrent ? RTF : Item.Get(u"Body"));
    OutlookDateToOrvZel(Contacts->FieldByName(u"AnniversaryMonth"), Contacts->FieldByName(u"AnniversaryDay"),
                        Contacts->FieldByName(u"AnniversaryYear"), Item.GetDate(u"Anniversary"));
    OutlookDateToOrvZel(Contacts->FieldByName(u"BirthdayMonth"), Contacts->FieldByName(u"BirthdayDay"),
                        Contacts->FieldByName(u"BirthdayYear"), Item.GetDate(u"Birthday"));
}

namespace {

using TFilter = std::vector<std::pair<const char16_t*, WideString>>;

// Returns the positions of the items that meet every pair, in list order, so the first entry is
// the earliest item. Case is ignored, but an empty value is no wildcard: it fits only items where
// that property is empty too.
std::vector<int> ItemsFitting(const std::vector<TContactItem>& Items, const TFilter& Filter)
{
    std::vector<int> Found;
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        bool Fits = true;
        for (const auto& [Property, Value] : Filter)
            Fits = Fits && Orv_WideLowerCase(Items[static_cast<std::size_t>(I)].Get(Property)) == Orv_WideLowerCase(Value);
        if (Fits)
            Found.push_back(I);
    }
    return Found;
}

// Takes the first filter by value and extends the copy, so the caller can build several narrower
// filters from the same base.
TFilter Joined(TFilter Filter, const TFilter& More)
{
    Filter.insert(Filter.end(), More.begin(), More.end());
    return Filter;
}

} // namespace

// Narrows step by step and gives up only when the names fail: once last name, first name and
// spouse fit an item, some index is returned. The address merely chooses among several, so a
// single match by name is taken even if its address differs.
int FindOutlookContactItem(const std::vector<TContactItem>& Items, const WideString& FirstName,
                           const WideString& SpouseFirstName, const WideString& PostalCode, const WideString& State,
                           const WideString& City, const WideString& Street, const WideString& LastName)
{
    const TFilter F1{{u"LastName", LastName}, {u"FirstName", FirstName}, {u"Spouse", SpouseFirstName}};
    const std::vector<int> ByNames = ItemsFitting(Items, F1);
    if (ByNames.empty())
        return -1;
    if (ByNames.size() == 1)
        return ByNames[0];
    const TFilter F2 = Joined(F1, {{u"HomeAddressPostalCode", PostalCode}});
    const std::vector<int> ByCode = ItemsFitting(Items, F2);
    if (ByCode.size() == 1)
        return ByCode[0];
    if (!ByCode.empty()) {
        // Several items share names and postal code. The street chooses among them, and if it fits
        // none the first of them is taken.
        const std::vector<int> ByStreet = ItemsFitting(Items, Joined(F2, {{u"HomeAddressStreet", Street}}));
        return ByStreet.empty() ? ByCode[0] : ByStreet[0];
    }
    // Reached only when no item has the postal code. The search starts again from the names alone,
    // since F1 with the code added has just found nothing.
    const std::vector<int> ByPlace =
        ItemsFitting(Items, Joined(F1, {{u"HomeAddressCity", City}, {u"HomeAddressState", State}}));
    return ByPlace.empty() ? ByNames[0] : ByPlace[0];
}

int FindOutlookContactItemByFullName(const std::vector<TContactItem>& Items, const WideString& FullName)
{
    const std::vector<int> Found = ItemsFitting(Items, {{u"FullName", FullName}});
    // A full name is weak evidence by itself, so two items with the same one count as no match.
    return Found.size() == 1 ? Found[0] : -1;
}

int FindOutlookContactItemByID(const std::vector<TContactItem>& Items, const WideString& IDPropName, Integer ID)
{
    int Found = -1;
    // The ids are compared as text, so only the plain decimal form matches: "7" is found, "07" is
    // not.
    const WideString Wanted = Utf8ToUtf16(std::to_string(ID));
    for (int I = 0; I < static_cast<int>(Items.size()); ++I)
        if (Items[static_cast<std::size_t>(I)].GetUserProperty(IDPropName) == Wanted) {
            // A second item with the same id, such as a copied card, makes the answer uncertain,
            // and neither is returned.
            if (Found >= 0)
                return -1;
            Found = I;
        }
    return Found;
}
