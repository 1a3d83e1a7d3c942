/*
 * Reports each record of a matching pass to its feedback object, and brackets a batch with table
 * locks held for an object's lifetime. The locks keep bare pointers, so the tables must outlive
 * them.
 */
#include "OrvWebMatchFeedback.h"

#include "Format.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelTable.h"

namespace {
ORV_RESOURCESTRING(OrvWebMatchFeedback, SScanning, "Scanning %d of %d");
} // namespace

void StepMatchPass(TWebMatchFeedback& Feedback, int Index, int Count)
{
    Feedback.ShowProgress(Index + 1, Count);
    Feedback.ShowStatus(Format(WideLoadResString(&SScanning), {Index + 1, Count}));
    // Asked last, so this record's progress is reported before a cancel aborts.
    if (Feedback.CancelRequested())
        Abort();
}

TMatchChannelLocks::TMatchChannelLocks(std::initializer_list<TOrvZelTable*> Tables) : FTables(Tables)
{
    for (TOrvZelTable* table : FTables)
        table->LockUpdate();
}

TMatchChannelLocks::~TMatchChannelLocks()
{
    for (auto table = FTables.rbegin(); table != FTables.rend(); ++table)
        (*table)->UnlockUpdate();
}
