// The nineteen kinds of phone a contact has, with their columns, labels,
// short descriptions and the order in which the main phone is chosen; and the
// text form of a phone number.
//
// A phone number is kept in one canonical form:
//   "+44 (20) 7946 0000"   with the country code, for phones of another
//                          country than the one letters are sent from;
//   "(20) 7946 0000"       without it for the mailing-from country.
// The area code stands in parentheses; an empty pair "() " is written when
// the number has no area code but holds punctuation or spaces, so that
// parsing the canonical text again gives back the same parts.
#pragma once

#include "SysTypes.h"

#include <array>

enum TPhoneType {
    ptHome,
    ptHome2,
    ptHomeFax,
    ptBusiness,
    ptBusiness2,
    ptBusinessFax,
    ptCompanyMain,
    ptAssistant,
    ptOther,
    ptOtherFax,
    ptCar,
    ptMobile,
    ptPager,
    ptCallback,
    ptISDN,
    ptPrimary,
    ptRadio,
    ptTelex,
    ptTTYTDD,
};

inline constexpr int PhoneTypeCount = ptTTYTDD + 1;

// Voice numbers first, faxes and the rarely used kinds last.
inline constexpr std::array<TPhoneType, PhoneTypeCount> MainPhonePriority = {ptHome, ptHome2, ptBusiness,
    ptBusiness2, ptOther, ptCar, ptMobile, ptPrimary, ptCompanyMain, ptAssistant, ptCallback, ptPager, ptHomeFax,
    ptBusinessFax, ptOtherFax, ptISDN, ptRadio, ptTelex, ptTTYTDD};

// Every routine below that takes a type raises EOrvInternalError
// "Internal Error: Unexpected PhoneType." for a value outside 0 to 18.

// "Home", "Home 2", "Home Fax", "Business", ... "TTY/TDD".
WideString GetDescriptionForPhoneType(int PhoneType);
// The phone's column: "HomePhone", "HomePhone2", "HomeFax", ...
WideString GetPhoneFieldName(int PhoneType);
// The columns of the first naming style: the phone's column followed by
// "IsOperational" and by "CountryID".
WideString GetPhoneOperationalFieldName(int PhoneType);
WideString GetPhoneCountryIDFieldName(int PhoneType);
// "Home Phone", "Home Phone 2", ... "TTY/TDD Phone".
WideString GetPhoneFieldLabel(int PhoneType);

// Splits a typed number into country code, area code and local number.
// A leading "+" with digits gives the country code (DefaultCountryCode
// otherwise); the area code is the text inside the first parentheses when
// nothing alphanumeric stands before them, else the first run of letters and
// digits; the rest without leading punctuation is the local number. A single
// run without parentheses is the local number, not an area code.
void ParsePhone(const WideString& Text, Integer DefaultCountryCode, Integer& CountryCode, WideString& LocalNumber,
                WideString& AreaCode);

// The canonical text of the parts; empty when area code and number are both
// empty. With WithCountryCode the text starts "+" and the code.
WideString BuildCanonicalPhone(Integer CountryCode, const WideString& AreaCode, const WideString& LocalNumber,
                               bool WithCountryCode);
