// The giving summary of a contact: the columns of Contact that say how a
// partner gives (first and last gift, totals, the monthly pledge, the date up
// to which the pledge is paid, the average monthly gift and the appeals since
// the last gift), recomputed from the contact's gifts.
//
// Lateness is measured against the connection's known-until gift date, not
// today, so that a partner is not counted late only because the latest gifts
// have not been downloaded yet.
//
// Invariant: the contact's row enters edit mode only when one of the columns
// really changes; the caller posts.
#pragma once

#include "OrvQVUtils.h"

class TOrvCoreContactTable;
class TOrvCoreGiftTable;

// Recomputes the current contact's giving summary from its gifts, which are
// read through CalcGiftTable: an open gift table on the same connection,
// ordered by contact_date_asc (its position moves). When OldGoodUntil is
// given it receives the paid-up date as it was before: the stored GoodUntil
// capped at today plus five years, or the new one when none was stored.
void SetContactGiftData(TOrvCoreContactTable* Contact, TOrvCoreGiftTable* CalcGiftTable, TOrvDate* OldGoodUntil);
