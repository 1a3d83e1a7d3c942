/*
 * Finds the country list among the program's resources and returns a view straight onto its bytes,
 * with no copy to free.
 */
#include "OrvKivCountryList.h"

#include "Resources.h"

std::optional<std::string_view> FindShippedCountryList()
{
    HRSRC resource = FindResourceW(HInstance, ShippedCountryListResourceName, ShippedCountryListResourceType);
    if (!resource)
        return std::nullopt;
    const void* bytes = LockResource(LoadResource(HInstance, resource));
    return std::string_view(static_cast<const char*>(bytes), SizeofResource(HInstance, resource));
}
