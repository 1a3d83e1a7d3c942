// The list of countries that the program ships, from which every partner
// database's country table is seeded and updated.
//
// The list is a comma-separated text in code page 1252 (CR LF line ends, a
// header line naming the columns, then one row per country in ascending
// CountryID, the format texts quoted over several lines), carried in the
// program's resources. Its bytes are kept exactly as shipped: a user's country
// counts as customised when its texts differ from these by a single character.
#pragma once

#include "SysTypes.h"

#include <optional>
#include <string_view>

inline constexpr WideStringView ShippedCountryListResourceName = u"OrvKivCountryUpdateTableCSV";
inline constexpr WideStringView ShippedCountryListResourceType = u"FILE";

// The bytes of the shipped list in the program's resources; nothing when the
// program does not carry the list.
std::optional<std::string_view> FindShippedCountryList();
