/*
 * Gives the channels their names as text, from one list built on first use. The list must follow
 * the order of TZelChannel, as names are found by the channel's value.
 */
#include "ZelChannels.h"

const TTypeInfo& TypeInfoZelChannel()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TZelChannel",
        {u"scInactive", u"scTimeFrame", u"scZelPhase", u"scTaskType", u"scTaskReason", u"scFamilyLevel",
         u"scFamilySide", u"scRegion", u"scRegionLocation", u"scLikelyToGive", u"scProperty", u"scHistoryType",
         u"scHistoryResult", u"scAppeal", u"scCountry", u"scContact", u"scOrganization", u"scDonorAccount",
         u"scLoginProfile", u"scDesignation", u"scLoginProfileDesignation", u"scTask", u"scGift", u"scHistory",
         u"scPicture", u"scMergeFavorite", u"scLookupFavorite"});
    return Info;
}

WideString ZelChannelName(TZelChannel Channel, bool StripPrefix)
{
    WideString Name = GetEnumName(TypeInfoZelChannel(), Channel);
    // The length test leaves the empty name of an unknown channel as it is.
    if (StripPrefix && Name.size() > 2)
        Name.erase(0, 2);
    return Name;
}
