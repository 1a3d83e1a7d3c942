/*
 * Builds the display texts of a contact from its name parts and carries texts written by the user
 * through later name changes. The file-as text and short name are joined here in code, while the
 * greeting and full name are calculated from a format held in the country table. Each derivation
 * trims its own copy of the record and returns early for an organisation, before any country is
 * looked up. The last functions work without a country: one builds an English file-as text and two
 * split a couple's name.
 */
#include "OrvKivNames.h"

#include "OrvClasses.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivFormatLang.h"
#include "OrvKivViewUtils.h"
#include "OrvQVUtils.h"

#include <array>

namespace {

// The parts that are not empty, joined by Separator.
WideString JoinNonBlank(std::initializer_list<WideString> Parts, const WideString& Separator)
{
    WideString text;
    for (const WideString& part : Parts)
        ListAddNonBlankItem(text, part, Separator);
    return text;
}

// Works on a copy so that the derivations leave the caller's record as it was.
TNameRec TrimmedCopy(const TNameRec& NameRec)
{
    TNameRec copy = NameRec;
    TrimNameRec(copy);
    return copy;
}

WideString AndWordOf(const TNameRec& NameRec, TDataSet* CountryTable)
{
    TCountryInfoAccess country(CountryTable);
    return country.Locate(NameRec.CountryID).GetAndWord();
}

enum class TNameFormat { Greeting, FullName };

// Greeting and full name differ just in the format they fetch; the fields and the "and" word are
// prepared alike.
WideString CalculateNameFormat(const TNameRec& NameRec, TDataSet* CountryTable, TNameFormat Which)
{
    const TNameRec name = TrimmedCopy(NameRec);
    if (name.IsOrganization)
        return name.OrganizationName;
    TCountryInfoAccess access(CountryTable);
    ICountryInfo& country = access.Locate(name.CountryID);
    TOrvStringList fields;
    // Sorting is switched on before the lines are added, so the order in which GetNameFields adds
    // them does not matter here.
    fields.SetSorted(true);
    GetNameFields(&fields, name);
    const WideString format = Which == TNameFormat::Greeting ? country.GetGreetingFormat() : country.GetFullNameFormat();
    return CalculateValue(fields, format, country.GetAndWord());
}

} // namespace

WideString GetCombinedWords(const WideString& First, const WideString& Second, const WideString& Word)
{
    const WideString first = Trim(First);
    const WideString second = Trim(Second);
    // The word is used just when both sides have text; with both empty the result is empty too.
    if (second.empty())
        return first;
    if (first.empty())
        return second;
    return first + u" " + Word + u" " + second;
}

void TrimNameRec(TNameRec& NameRec)
{
    for (WideString* text : {&NameRec.OrganizationName, &NameRec.Title, &NameRec.GivenName, &NameRec.MiddleName,
                             &NameRec.FamilyName, &NameRec.Suffix, &NameRec.SpouseTitle, &NameRec.SpouseGivenName,
                             &NameRec.SpouseMiddleName, &NameRec.SpouseFamilyName})
        *text = Trim(*text);
}

void GetNameFields(TOrvStrings* List, const TNameRec& NameRec)
{
    // Lines are appended without clearing the list, so the caller passes an empty one. Blank parts
    // get a line as well, such as "Suffix=".
    List->Add(u"Title=" + NameRec.Title);
    List->Add(u"GivenName=" + NameRec.GivenName);
    List->Add(u"MiddleName=" + NameRec.MiddleName);
    List->Add(u"FamilyName=" + NameRec.FamilyName);
    List->Add(u"Suffix=" + NameRec.Suffix);
    List->Add(u"SpouseTitle=" + NameRec.SpouseTitle);
    List->Add(u"SpouseGivenName=" + NameRec.SpouseGivenName);
    List->Add(u"SpouseMiddleName=" + NameRec.SpouseMiddleName);
    List->Add(u"SpouseFamilyName=" + NameRec.SpouseFamilyName);
}

// A part that is missing leaves no separator behind: a person known only by
// given names files as "A and B", not ", A and B".
WideString GetFileAs(const TNameRec& NameRec, TDataSet* CountryTable)
{
    const TNameRec name = TrimmedCopy(NameRec);
    if (name.IsOrganization)
        return name.OrganizationName;
    WideString text = name.FamilyName;
    ListAddNonBlankItem(text, GetCombinedWords(name.GivenName, name.SpouseGivenName, AndWordOf(name, CountryTable)),
                        u", ");
    // With family name C, given names A and B and spouse family name D this gives "C, A and B
    // (D)". A spouse name equal to C is left out, which also covers records that did not pass
    // through the posting rules.
    if (!name.SpouseFamilyName.empty() && name.SpouseFamilyName != name.FamilyName)
        ListAddItem(text, u"(" + name.SpouseFamilyName + u")", u" ");
    return text;
}

WideString GetShortName(const TNameRec& NameRec, TDataSet* CountryTable)
{
    const TNameRec name = TrimmedCopy(NameRec);
    if (name.IsOrganization)
        return name.OrganizationName;
    const WideString andWord = AndWordOf(name, CountryTable);
    // Two family names need two complete names: A, C, B and D give "A C and B D". If the spouse's
    // given name is missing, D stands alone: "A C and D".
    if (!name.SpouseFamilyName.empty() && name.SpouseFamilyName != name.FamilyName)
        return GetCombinedWords(JoinNonBlank({name.GivenName, name.FamilyName}, u" "),
                                JoinNonBlank({name.SpouseGivenName, name.SpouseFamilyName}, u" "), andWord);
    return JoinNonBlank({GetCombinedWords(name.GivenName, name.SpouseGivenName, andWord), name.FamilyName}, u" ");
}

WideString GetGreeting(const TNameRec& NameRec, TDataSet* CountryTable)
{
    return CalculateNameFormat(NameRec, CountryTable, TNameFormat::Greeting);
}

WideString GetFullName(const TNameRec& NameRec, TDataSet* CountryTable)
{
    return CalculateNameFormat(NameRec, CountryTable, TNameFormat::FullName);
}

WideString FollowNameChanges(const WideString& Text, const TNameRec& Old, const TNameRec& New)
{
    WideString text = Text;
    // The new flag decides, so when a person becomes an organisation just the organisation name is
    // followed.
    if (New.IsOrganization) {
        UpdateUniqueNameWord(text, Old.OrganizationName, New.OrganizationName);
        return text;
    }
    using TPart = WideString TNameRec::*;
    static constexpr std::array<TPart, 9> Parts = {
        &TNameRec::FamilyName, &TNameRec::SpouseFamilyName, &TNameRec::GivenName,
        &TNameRec::SpouseGivenName, &TNameRec::MiddleName, &TNameRec::SpouseMiddleName,
        &TNameRec::Title, &TNameRec::SpouseTitle, &TNameRec::Suffix};
    // Each part works on the text left by the one before, so the order can affect the result. In
    // "Dear Ann Lee", changing Lee to Ann first gives "Dear Ann Ann"; a given name changing from
    // Ann to Eve then occurs twice and is left alone.
    for (TPart part : Parts)
        UpdateUniqueNameWord(text, Old.*part, New.*part);
    return text;
}

WideString GetOrvStyleFileAs_English(const WideString& FirstName, const WideString& SpouseFirstName,
                                     const WideString& LastName, const WideString& CompanyName)
{
    WideString text = Trim(LastName);
    ListAddNonBlankItem(text, GetCombinedWords(FirstName, SpouseFirstName, u"and"), u", ");
    // The company name is a fallback: a first name alone is enough to keep it out.
    return text.empty() ? Trim(CompanyName) : text;
}

namespace {

// Where the couple's name splits: the separator's position and length.
std::pair<std::size_t, std::size_t> FindHalvesSeparator(const WideString& Text)
{
    // The separators are tried in turn, so their rank counts before their position: "A and B & C"
    // splits at " & " into "A and B" and "C". The spaces around each one keep a name such as Sandy
    // from being split.
    for (WideStringView separator : {WideStringView(u" & "), WideStringView(u" and "), WideStringView(u" @ ")}) {
        const std::size_t at = Text.find(separator);
        if (at != WideString::npos)
            return {at, separator.size()};
    }
    return {WideString::npos, 0};
}

} // namespace

WideString GetPrimaryHalf(const WideString& Text)
{
    const auto [at, length] = FindHalvesSeparator(Text);
    // "Tom and Ann Lee" has its separator at 3, so the first three characters are returned.
    return at == WideString::npos ? Text : Text.substr(0, at);
}

WideString GetSpouseHalf(const WideString& Text)
{
    const auto [at, length] = FindHalvesSeparator(Text);
    // Skips the separator as well: in "Tom and Ann Lee" the spouse half starts at 3 + 5 = 8 and is
    // "Ann Lee".
    return at == WideString::npos ? WideString() : Text.substr(at + length);
}
