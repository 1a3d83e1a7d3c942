/*
 * Holds the table of names for the phone types and converts between a typed phone number and its
 * separate parts. The name routines go through one range check before reading the table.
 * ParsePhone peels the country code, then the area code, off the front of the text and leaves the
 * rest as the local number; BuildCanonicalPhone puts the parts together so that parsing can find
 * them again. A change to one of these two must be matched in the other.
 */
#include "OrvKivPhoneNumber.h"

#include "IntegerText.h"
#include "OrvKivViewUtils.h"
#include "OrvSysUtils.h"

#include <limits>

namespace {

struct TPhoneTypeInfo {
    WideStringView FieldName;
    WideStringView FieldLabel;
    WideStringView Description;
};

// Indexed by TPhoneType, so the rows must stay in the order of that enum. The operational and
// country column names are built from FieldName, so changing one changes three column names.
constexpr std::array<TPhoneTypeInfo, PhoneTypeCount> PhoneTypes = {{
    {u"HomePhone", u"Home Phone", u"Home"},
    {u"HomePhone2", u"Home Phone 2", u"Home 2"},
    {u"HomeFax", u"Home Fax", u"Home Fax"},
    {u"BusinessPhone", u"Business Phone", u"Business"},
    {u"BusinessPhone2", u"Business Phone 2", u"Business 2"},
    {u"BusinessFax", u"Business Fax", u"Business Fax"},
    {u"CompanyMainPhone", u"Company Main Phone", u"Company Main"},
    {u"AssistantPhone", u"Assistant Phone", u"Assistant"},
    {u"OtherPhone", u"Other Phone", u"Other"},
    {u"OtherFax", u"Other Fax", u"Other Fax"},
    {u"CarPhone", u"Car Phone", u"Car"},
    {u"MobilePhone", u"Mobile Phone", u"Mobile"},
    {u"PagerNumber", u"Pager Number", u"Pager"},
    {u"CallbackPhone", u"Callback Phone", u"Callback"},
    {u"ISDNPhone", u"ISDN Phone", u"ISDN"},
    {u"PrimaryPhone", u"Primary Phone", u"Primary"},
    {u"RadioPhone", u"Radio Phone", u"Radio"},
    {u"TelexPhone", u"Telex Phone", u"Telex"},
    {u"TTYTDDPhone", u"TTY/TDD Phone", u"TTY/TDD"},
}};

const TPhoneTypeInfo& PhoneTypeInfo(int PhoneType)
{
    if (PhoneType < 0 || PhoneType >= PhoneTypeCount)
        throw EOrvInternalError(u"Internal Error: Unexpected PhoneType.");
    return PhoneTypes[static_cast<std::size_t>(PhoneType)];
}

// Limited to 0 to 9 because ParsePhone computes a digit's value as its distance from u'0'.
bool IsAsciiDigit(WideChar C)
{
    return C >= u'0' && C <= u'9';
}

WideString WithoutLeadingNonAlphaNumeric(const WideString& S)
{
    std::size_t i = 0;
    while (i < S.size() && !IsWideCharAlphaNumeric(S[i]))
        ++i;
    return S.substr(i);
}

} // namespace

WideString GetDescriptionForPhoneType(int PhoneType)
{
    return WideString(PhoneTypeInfo(PhoneType).Description);
}

WideString GetPhoneFieldName(int PhoneType)
{
    return WideString(PhoneTypeInfo(PhoneType).FieldName);
}

WideString GetPhoneOperationalFieldName(int PhoneType)
{
    return GetPhoneFieldName(PhoneType) + u"IsOperational";
}

WideString GetPhoneCountryIDFieldName(int PhoneType)
{
    return GetPhoneFieldName(PhoneType) + u"CountryID";
}

WideString GetPhoneFieldLabel(int PhoneType)
{
    return WideString(PhoneTypeInfo(PhoneType).FieldLabel);
}

void ParsePhone(const WideString& Text, Integer DefaultCountryCode, Integer& CountryCode, WideString& LocalNumber,
                WideString& AreaCode)
{
    // Works on a copy and sets the three results at once, so old values in the caller's variables
    // never survive.
    WideString s = Trim(Text);
    CountryCode = DefaultCountryCode;
    AreaCode.clear();
    LocalNumber.clear();

    // Closes the gap in "+ 49 30 1234", so that the digits directly follow the plus sign.
    if (s.starts_with(u"+ "))
        s.erase(1, 1);
    if (s.starts_with(u'+')) {
        std::size_t end = 1;
        Int64 code = 0;
        // The limit is tested before each further digit, so code passes it by at most one digit
        // and cannot overflow Int64.
        while (end < s.size() && IsAsciiDigit(s[end]) && code <= std::numeric_limits<Integer>::max()) {
            code = code * 10 + (s[end] - u'0');
            ++end;
        }
        // A run of digits too long for any country code is not one: it stays
        // part of the number rather than failing the whole phone.
        if (code > std::numeric_limits<Integer>::max())
            end = 1;
        else if (end > 1)
            CountryCode = static_cast<Integer>(code);
        // With end still 1 just the plus sign is dropped: "+(20) 1234" goes on as "(20) 1234" with
        // the default code.
        s = Trim(s.substr(end));
    }

    bool areaInParentheses = false;
    const std::size_t open = s.find(u'(');
    if (open != WideString::npos) {
        const std::size_t close = s.find(u')', open + 1);
        // In "ext (5) 123" the letters before the parenthesis make this true, so "ext" becomes the
        // area code and "5) 123" the number.
        bool alphaNumericBefore = false;
        for (std::size_t i = 0; i < open && !alphaNumericBefore; ++i)
            alphaNumericBefore = IsWideCharAlphaNumeric(s[i]);
        if (close != WideString::npos && !alphaNumericBefore) {
            AreaCode = s.substr(open + 1, close - open - 1);
            s.erase(0, close + 1);
            areaInParentheses = true;
        }
    }
    if (!areaInParentheses) {
        s = WithoutLeadingNonAlphaNumeric(s);
        std::size_t run = 0;
        while (run < s.size() && IsWideCharAlphaNumeric(s[run]))
            ++run;
        AreaCode = s.substr(0, run);
        s.erase(0, run);
    }

    LocalNumber = WithoutLeadingNonAlphaNumeric(s);
    // "5550100" was taken whole as the area code above and moves to the number here. "(555)" stays
    // an area code, because its parentheses said so.
    if (LocalNumber.empty() && !areaInParentheses) {
        LocalNumber = AreaCode;
        AreaCode.clear();
    }
}

WideString BuildCanonicalPhone(Integer CountryCode, const WideString& AreaCode, const WideString& LocalNumber,
                               bool WithCountryCode)
{
    const WideString area = Trim(AreaCode);
    const WideString number = Trim(LocalNumber);
    if (area.empty() && number.empty())
        return WideString();

    WideString result;
    if (WithCountryCode)
        result = u"+" + IntToStr(CountryCode) + u" ";
    // Spaces count as punctuation here, since they too would end the first run when the text is
    // parsed.
    bool punctuated = false;
    for (WideChar c : number)
        punctuated = punctuated || !IsWideCharAlphaNumeric(c);
    // Without the empty pair "555-0100" would parse as area 555 and number 0100. "5550100" is a
    // single run and needs no pair.
    if (!area.empty() || punctuated)
        result += u"(" + area + u") ";
    result += number;
    // Removes the space left after the parentheses when there is an area code but no number.
    return Trim(result);
}
