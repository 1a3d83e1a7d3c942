// The change channels of a partner database: one per table, numbered as the
// notifiers and tables of the whole suite expect them. A table's name in the
// database is its channel's name without the two-letter prefix ("scZelPhase"
// is table ZelPhase), so the names here are also the database's table names.
#pragma once

#include "TypInfo.h"

enum TZelChannel {
    scInactive,
    scTimeFrame,
    scZelPhase,
    scTaskType,
    scTaskReason,
    scFamilyLevel,
    scFamilySide,
    scRegion,
    scRegionLocation,
    scLikelyToGive,
    scProperty,
    scHistoryType,
    scHistoryResult,
    scAppeal,
    scCountry,
    scContact,
    scOrganization,
    scDonorAccount,
    scLoginProfile,
    scDesignation,
    scLoginProfileDesignation,
    scTask,
    scGift,
    scHistory,
    scPicture,
    scMergeFavorite,
    scLookupFavorite,
};

inline constexpr int ZelChannelCount = scLookupFavorite + 1;

// The enumeration's names ("scInactive" .. "scLookupFavorite") for published
// properties and for the table names.
const TTypeInfo& TypeInfoZelChannel();

// "scGift"; with StripPrefix "Gift". Empty for a value outside the enumeration.
WideString ZelChannelName(TZelChannel Channel, bool StripPrefix = false);
