/*
 * Gives each list table class its channel and class info, and writes the fixed rows of the tables
 * that have an InitLookupTable. For plain lists, InitLookupTable builds pairs of key and
 * description, SeedListTable walks them under SeedLocked, and CheckItem brings each row into line.
 * Task types take the same lock but go through CheckTaskTypeItem, because their rows carry a
 * history type as well. Classes with columns of their own cache the fields in BindQuickFields and
 * clear them in InternalClose, so their accessors work only while the table is open. A table has
 * to be open before it is seeded, and history types come before the task types that point to them.
 */
#include "OrvSeededTables.h"

#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvQVConsts.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"

#include <cstdint>
#include <initializer_list>

// The seed descriptions, translated with the program; each group is named
// after the module that owns its strings.
namespace OrvTable_TimeFrame {
ORV_RESOURCESTRING(OrvTable_TimeFrame, SMonthly, "monthly");
// Means every two months, as its key 2 shows, not twice a month; a translation has to keep that
// sense. The same goes for quad-monthly, which has key 4.
ORV_RESOURCESTRING(OrvTable_TimeFrame, SBiMonthly, "bi-monthly");
ORV_RESOURCESTRING(OrvTable_TimeFrame, SQuarterly, "quarterly");
ORV_RESOURCESTRING(OrvTable_TimeFrame, SQuadMonthly, "quad-monthly");
ORV_RESOURCESTRING(OrvTable_TimeFrame, SSemiAnnual, "semi-annual");
ORV_RESOURCESTRING(OrvTable_TimeFrame, SAnnual, "annual");
ORV_RESOURCESTRING(OrvTable_TimeFrame, SBiennial, "biennial");
} // namespace OrvTable_TimeFrame

namespace OrvTable_ZelPhase {
// Takes row 0 of the phases, where the time frames and the family lists use the shared
// SNoneLookup.
ORV_RESOURCESTRING(OrvTable_ZelPhase, SNotApplicable, "n/a");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SNeverContacted, "Never Contacted");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SAskInFuture, "Ask in Future");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SCallForAppt, "Call for Appt");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SApptScheduled, "Appt Scheduled");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SCallForDecision, "Call for Decision");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SPartnerFinancial, "PARTNER-Financial");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SPartnerSpecial, "PARTNER-Special");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SPartnerPray, "PARTNER-Pray");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SNotInterested, "Not Interested");
ORV_RESOURCESTRING(OrvTable_ZelPhase, SNeverAsk, "Never Ask");
} // namespace OrvTable_ZelPhase

namespace OrvTable_FamilyLevel {
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SVeryExtendedFamily, "Very Extended");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SCousin, "Cousin");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SUncleAunt, "Uncle/Aunt");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SGrandParent, "Grandparent");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SNephewNiece, "Nephew/Niece");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SSibling, "Sibling");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SParent, "Parent");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SGrandChild, "Grandchild");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SSonDaughter, "Son/Daughter");
ORV_RESOURCESTRING(OrvTable_FamilyLevel, SImmediateFamily, "Immediate");
} // namespace OrvTable_FamilyLevel

namespace OrvTable_FamilySide {
ORV_RESOURCESTRING(OrvTable_FamilySide, SHis, "His");
ORV_RESOURCESTRING(OrvTable_FamilySide, SHers, "Hers");
} // namespace OrvTable_FamilySide

namespace OrvTable_LikelyToGive {
ORV_RESOURCESTRING(OrvTable_LikelyToGive, SUnassigned, "Unassigned");
ORV_RESOURCESTRING(OrvTable_LikelyToGive, SLeastLikely, "Least Likely");
ORV_RESOURCESTRING(OrvTable_LikelyToGive, SLikely, "Likely");
ORV_RESOURCESTRING(OrvTable_LikelyToGive, SMostLikely, "Most Likely");
} // namespace OrvTable_LikelyToGive

namespace OrvTable_HistoryResult {
ORV_RESOURCESTRING(OrvTable_HistoryResult, SDone, "Done");
ORV_RESOURCESTRING(OrvTable_HistoryResult, SReceived, "Received");
ORV_RESOURCESTRING(OrvTable_HistoryResult, SAttempted, "Attempted");
} // namespace OrvTable_HistoryResult

namespace OrvTable_TaskType {
ORV_RESOURCESTRING(OrvTable_TaskType, SAppointment, "Appointment");
ORV_RESOURCESTRING(OrvTable_TaskType, SThank, "Thank");
ORV_RESOURCESTRING(OrvTable_TaskType, SToDo, "To Do");
ORV_RESOURCESTRING(OrvTable_TaskType, SCall, "Call");
ORV_RESOURCESTRING(OrvTable_TaskType, SReminderLetter, "Reminder Letter");
ORV_RESOURCESTRING(OrvTable_TaskType, SSupportLetter, "Support Letter");
ORV_RESOURCESTRING(OrvTable_TaskType, SLetter, "Letter");
ORV_RESOURCESTRING(OrvTable_TaskType, SPreCallLetter, "Pre Call Letter");
ORV_RESOURCESTRING(OrvTable_TaskType, SEmail, "Email");
} // namespace OrvTable_TaskType

namespace {

// Holds its text by value: Res returns a temporary, and the row has to keep the text until the
// loop in SeedListTable has passed it on.
struct TSeedRow {
    Integer ID;
    WideString Description;
};

// The text is loaded at each call, not once at program start, so a later InitLookupTable picks up
// the language in force by then.
WideString Res(const TResStringRec& S) { return WideLoadResString(&S); }

// Runs Seed with the channel locked, so that listeners re-read once.
template <class TSeed>
void SeedLocked(TOrvListTable* Table, TSeed Seed)
{
    // Stands before the try, so that a lock which fails with an exception is not followed by an
    // unlock that has no partner.
    Table->LockUpdate();
    try {
        Seed();
    } catch (...) {
        // Without this a failing seed, such as a task type whose history type does not exist,
        // would leave the table locked and its listeners waiting. The exception then goes on to
        // the caller of InitLookupTable.
        Table->UnlockUpdate();
        throw;
    }
    // Stands outside the try, so an exception raised by the unlock itself cannot reach the handler
    // above and unlock a second time.
    Table->UnlockUpdate();
}

// Puts back every seed row, in order; other rows stay as they are.
void SeedListTable(TOrvListTable* Table, std::initializer_list<TSeedRow> Rows)
{
    // Capturing by reference is enough, since SeedLocked runs the lambda before it returns and the
    // caller's list lives until the whole call is over.
    SeedLocked(Table, [&] {
        // An exception from CheckItem ends the loop, so the rows after the failing one are not
        // tried in that run.
        for (const TSeedRow& row : Rows)
            Table->CheckItem(row.ID, row.Description);
    });
}

// TTable cannot be deduced from the arguments, so each caller has to name its own class. The
// parent is fixed to TOrvListTable, which makes this fit only classes derived directly from it.
template <class TTable>
TClassInfo ListTableClassInfo(const char16_t* Name)
{
    return TClassInfoBuilder<TTable>(Name, &TOrvListTable::StaticClassInfo()).Build();
}

} // namespace

// ---- TOrvTimeFrameTable ----

TOrvTimeFrameTable::TOrvTimeFrameTable(TComponent* AOwner) : TOrvListTable(AOwner, scTimeFrame)
{
    // The key is itself a value here, the number of months, so it is offered as a merge field; the
    // other constructors below add none.
    GetMergeFields()->Add(u"TimeFrameID");
}

const TClassInfo& TOrvTimeFrameTable::StaticClassInfo()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Being local to the function, it also calls the parent's StaticClassInfo only when
    // needed, with no reliance on the order in which source files initialise their globals. The
    // other classes below do the same.
    static const TClassInfo Info = ListTableClassInfo<TOrvTimeFrameTable>(u"TOrvTimeFrameTable");
    return Info;
}

void TOrvTimeFrameTable::InitLookupTable()
{
    using namespace OrvTable_TimeFrame;
    // The gaps between the keys are deliberate values, not free slots to close up: semi-annual is
    // 6 and annual 12 because the key is the number of months. Renumbering a row would change the
    // meaning of every pledge that holds its key.
    SeedListTable(this, {{0, Res(SNoneLookup)},
                         {1, Res(SMonthly)},
                         {2, Res(SBiMonthly)},
                         {3, Res(SQuarterly)},
                         {4, Res(SQuadMonthly)},
                         {6, Res(SSemiAnnual)},
                         {12, Res(SAnnual)},
                         {24, Res(SBiennial)}});
}

// ---- TOrvZelPhaseTable ----

TOrvZelPhaseTable::TOrvZelPhaseTable(TComponent* AOwner) : TOrvListTable(AOwner, scZelPhase) {}

const TClassInfo& TOrvZelPhaseTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvZelPhaseTable>(u"TOrvZelPhaseTable");
    return Info;
}

void TOrvZelPhaseTable::InitLookupTable()
{
    using namespace OrvTable_ZelPhase;
    // The list is shown in key order, so the keys set the sequence of the phases. Steps of ten
    // leave room: a row with key 35 would appear between Call for Appt (30) and Appt Scheduled
    // (40).
    SeedListTable(this, {{0, Res(SNotApplicable)},
                         {10, Res(SNeverContacted)},
                         {20, Res(SAskInFuture)},
                         {30, Res(SCallForAppt)},
                         {40, Res(SApptScheduled)},
                         {50, Res(SCallForDecision)},
                         {60, Res(SPartnerFinancial)},
                         {70, Res(SPartnerSpecial)},
                         {80, Res(SPartnerPray)},
                         {90, Res(SNotInterested)},
                         {100, Res(SNeverAsk)}});
}

// ---- TOrvTaskTypeTable ----

TOrvTaskTypeTable::TOrvTaskTypeTable(TComponent* AOwner) : TOrvListTable(AOwner, scTaskType) {}

const TClassInfo& TOrvTaskTypeTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvTaskTypeTable>(u"TOrvTaskTypeTable");
    return Info;
}

void TOrvTaskTypeTable::BindQuickFields()
{
    // The base class binds its own fields first, the key and description that GetQID and GetQDesc
    // work on; leaving this call out would break those for task types.
    TOrvListTable::BindQuickFields();
    FHistoryTypeID = FieldByName(u"HistoryTypeID");
}

void TOrvTaskTypeTable::InternalClose()
{
    // Cleared before the base class closes the table, so that no pointer to a field of the closed
    // table is left behind. A later accessor then meets null and is stopped by ForceAssigned.
    FHistoryTypeID = nullptr;
    TOrvListTable::InternalClose();
}

Integer TOrvTaskTypeTable::GetQHistoryTypeID() const
{
    // Turns a call on a closed table into an exception that names the column, instead of a read
    // through a null pointer.
    ForceAssigned(FHistoryTypeID, u"HistoryTypeID");
    return FHistoryTypeID->AsInteger();
}

void TOrvTaskTypeTable::SetQHistoryTypeID(Integer Value)
{
    ForceAssigned(FHistoryTypeID, u"HistoryTypeID");
    FHistoryTypeID->SetAsInteger(Value);
}

void TOrvTaskTypeTable::AddTaskTypeItem(Integer ID, const WideString& Description, Integer HistoryTypeID)
{
    Append();
    SetQID(ID);
    SetQDesc(Description);
    SetQHistoryTypeID(HistoryTypeID);
    // All three values are in the row by now, so it reaches the database in one post. The history
    // type has to exist there already, or the post fails.
    SafePost();
}

void TOrvTaskTypeTable::CheckTaskTypeItem(Integer ID, const WideString& Description, Integer HistoryTypeID)
{
    // GotoID also moves the cursor, and everything below works on that current row: the comparison
    // reads it and Edit changes it.
    if (!GotoID(ID)) {
        AddTaskTypeItem(ID, Description, HistoryTypeID);
        return;
    }
    // A row that already matches is not posted, which keeps its last-edit stamp and spares the
    // synchroniser a false change. Both values must match: Support Letter stored with history type
    // 2 instead of 3 has the right text but is still rewritten.
    if (GetQDesc() == Description && GetQHistoryTypeID() == HistoryTypeID)
        return;
    Edit();
    SetQDesc(Description);
    SetQHistoryTypeID(HistoryTypeID);
    SafePost();
}

void TOrvTaskTypeTable::InitLookupTable()
{
    // Keeps a reference to the string record rather than the text, so nothing is loaded until the
    // loop below calls Res. The records are defined at namespace scope and outlive this local
    // array.
    struct TTaskTypeSeed {
        Integer ID;
        const TResStringRec& Description;
        Integer HistoryTypeID;
    };
    using namespace OrvTable_TaskType;
    // The last number is a key from TOrvHistoryTypeTable::InitLookupTable. Call has 2 and is
    // recorded as Phone, the three letters with keys 30 to 50 and Email all have 3 and count as
    // Mail, and To Do has 6, Ignore (To Do). A key changed there has to be changed here too.
    const TTaskTypeSeed seeds[] = {
        {1, SAppointment, 1},
        {2, SThank, 4},
        {3, SToDo, 6},
        {20, SCall, 2},
        {30, SReminderLetter, 3},
        {40, SSupportLetter, 3},
        {50, SLetter, 3},
        {70, SPreCallLetter, 5},
        {100, SEmail, 3},
    };
    // SeedListTable cannot be used, as its rows have no place for the history type. With an empty
    // HistoryType table the very first seed, Appointment with history type 1, already fails and
    // ends the run.
    SeedLocked(this, [&] {
        for (const TTaskTypeSeed& seed : seeds)
            CheckTaskTypeItem(seed.ID, Res(seed.Description), seed.HistoryTypeID);
    });
}

// ---- TOrvTaskReasonTable ----

TOrvTaskReasonTable::TOrvTaskReasonTable(TComponent* AOwner) : TOrvListTable(AOwner, scTaskReason) {}

// This class has no InitLookupTable, so no task reason is fixed or restored here.
const TClassInfo& TOrvTaskReasonTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvTaskReasonTable>(u"TOrvTaskReasonTable");
    return Info;
}

// ---- TOrvFamilyLevelTable ----

TOrvFamilyLevelTable::TOrvFamilyLevelTable(TComponent* AOwner) : TOrvListTable(AOwner, scFamilyLevel) {}

const TClassInfo& TOrvFamilyLevelTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvFamilyLevelTable>(u"TOrvFamilyLevelTable");
    return Info;
}

void TOrvFamilyLevelTable::InitLookupTable()
{
    using namespace OrvTable_FamilyLevel;
    // Apart from row 0 the keys rise with closeness, from Very Extended at 10 to Immediate at 100.
    // As the list keeps key order, a new level needs a key between its neighbours.
    SeedListTable(this, {{0, Res(SNoneLookup)},
                         {10, Res(SVeryExtendedFamily)},
                         {20, Res(SCousin)},
                         {30, Res(SUncleAunt)},
                         {40, Res(SGrandParent)},
                         {50, Res(SNephewNiece)},
                         {60, Res(SSibling)},
                         {70, Res(SParent)},
                         {80, Res(SGrandChild)},
                         {90, Res(SSonDaughter)},
                         {100, Res(SImmediateFamily)}});
}

// ---- TOrvFamilySideTable ----

TOrvFamilySideTable::TOrvFamilySideTable(TComponent* AOwner) : TOrvListTable(AOwner, scFamilySide) {}

const TClassInfo& TOrvFamilySideTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvFamilySideTable>(u"TOrvFamilySideTable");
    return Info;
}

void TOrvFamilySideTable::InitLookupTable()
{
    using namespace OrvTable_FamilySide;
    SeedListTable(this, {{0, Res(SNoneLookup)}, {1, Res(SHis)}, {2, Res(SHers)}});
}

// ---- TOrvLikelyToGiveTable ----

TOrvLikelyToGiveTable::TOrvLikelyToGiveTable(TComponent* AOwner) : TOrvListTable(AOwner, scLikelyToGive) {}

const TClassInfo& TOrvLikelyToGiveTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvLikelyToGiveTable>(u"TOrvLikelyToGiveTable");
    return Info;
}

void TOrvLikelyToGiveTable::InitLookupTable()
{
    using namespace OrvTable_LikelyToGive;
    // Row 0 reads Unassigned instead of the shared none text, and the keys then rise with the
    // likelihood.
    SeedListTable(this, {{0, Res(SUnassigned)}, {1, Res(SLeastLikely)}, {2, Res(SLikely)}, {3, Res(SMostLikely)}});
}

// ---- TOrvHistoryTypeTable ----

TOrvHistoryTypeTable::TOrvHistoryTypeTable(TComponent* AOwner) : TOrvListTable(AOwner, scHistoryType) {}

const TClassInfo& TOrvHistoryTypeTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvHistoryTypeTable>(u"TOrvHistoryTypeTable");
    return Info;
}

void TOrvHistoryTypeTable::InitLookupTable()
{
    // These keys are what the task type seeds refer to, so a row must not be dropped or renumbered
    // while a task type still uses it. There is no row 0: a history entry's type has no none
    // choice among the fixed rows.
    SeedListTable(this, {{1, u"Appointment"},
                         {2, u"Phone"},
                         {3, u"Mail"},
                         {4, u"Thank"},
                         {5, u"PreCall"},
                         {6, u"Ignore (To Do)"}});
}

// ---- TOrvHistoryResultTable ----

TOrvHistoryResultTable::TOrvHistoryResultTable(TComponent* AOwner) : TOrvListTable(AOwner, scHistoryResult) {}

const TClassInfo& TOrvHistoryResultTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvHistoryResultTable>(u"TOrvHistoryResultTable");
    return Info;
}

void TOrvHistoryResultTable::InitLookupTable()
{
    using namespace OrvTable_HistoryResult;
    // The keys start at 1, so no fixed row stands for a missing result. The key order does not
    // show in the list, which is sorted by text.
    SeedListTable(this, {{1, Res(SDone)}, {2, Res(SReceived)}, {3, Res(SAttempted)}});
}

// ---- TOrvAppealTable ----

TOrvAppealTable::TOrvAppealTable(TComponent* AOwner) : TOrvListTable(AOwner, scAppeal) {}

const TClassInfo& TOrvAppealTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvAppealTable>(u"TOrvAppealTable");
    return Info;
}

// ---- TOrvMergeFavoriteTable ----

TOrvMergeFavoriteTable::TOrvMergeFavoriteTable(TComponent* AOwner) : TOrvListTable(AOwner, scMergeFavorite) {}

const TClassInfo& TOrvMergeFavoriteTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvMergeFavoriteTable>(u"TOrvMergeFavoriteTable");
    return Info;
}

void TOrvMergeFavoriteTable::BindQuickFields()
{
    TOrvListTable::BindQuickFields();
    FMergeDocName = FieldByName(u"MergeDocName");
}

void TOrvMergeFavoriteTable::InternalClose()
{
    // As with the task types, the pointer goes before the base class closes the table.
    FMergeDocName = nullptr;
    TOrvListTable::InternalClose();
}

WideString TOrvMergeFavoriteTable::GetQMergeDocName() const
{
    ForceAssigned(FMergeDocName, u"MergeDocName");
    return GetAsWideString(FMergeDocName);
}

void TOrvMergeFavoriteTable::SetQMergeDocName(const WideString& Value)
{
    ForceAssigned(FMergeDocName, u"MergeDocName");
    SetAsWideString(FMergeDocName, Value);
}

WideString TOrvMergeFavoriteTable::GetTranslatedDocName() const
{
    // The folder comes from the connection, so a table without one raises an exception here even
    // when the path holds no placeholder.
    TOrvZelConnection* connection = GetConnection();
    ForceAssigned(connection, u"Connection");
    // Works on a copy, so the stored path keeps its placeholder. The folder goes in exactly as the
    // connection gives it, and the separator after it has to come from the stored path: with the
    // folder /data/Zel, "[zel]/Thanks.docx" becomes /data/Zel/Thanks.docx. A path without the
    // placeholder comes back unchanged.
    return WideStringReplace(GetQMergeDocName(), u"[Zel]", connection->ZelFolder(), rfReplaceAll | rfIgnoreCase);
}

// ---- TOrvLookupFavoriteTable ----

TOrvLookupFavoriteTable::TOrvLookupFavoriteTable(TComponent* AOwner) : TOrvListTable(AOwner, scLookupFavorite) {}

const TClassInfo& TOrvLookupFavoriteTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvLookupFavoriteTable>(u"TOrvLookupFavoriteTable");
    return Info;
}

void TOrvLookupFavoriteTable::BindQuickFields()
{
    TOrvListTable::BindQuickFields();
    FLookupFilter = FieldByName(u"LookupFilter");
    FLookupOrder = FieldByName(u"LookupOrder");
}

void TOrvLookupFavoriteTable::InternalClose()
{
    // Both pointers have to be cleared; one left set would slip past ForceAssigned after the table
    // is closed.
    FLookupFilter = nullptr;
    FLookupOrder = nullptr;
    TOrvListTable::InternalClose();
}

WideString TOrvLookupFavoriteTable::GetQLookupFilter() const
{
    ForceAssigned(FLookupFilter, u"LookupFilter");
    return GetAsWideString(FLookupFilter);
}

void TOrvLookupFavoriteTable::SetQLookupFilter(const WideString& Value)
{
    ForceAssigned(FLookupFilter, u"LookupFilter");
    SetAsWideString(FLookupFilter, Value);
}

WideString TOrvLookupFavoriteTable::GetQLookupOrder() const
{
    ForceAssigned(FLookupOrder, u"LookupOrder");
    return GetAsWideString(FLookupOrder);
}

// The order is stored as given, with no check of its syntax here, just like the filter.
void TOrvLookupFavoriteTable::SetQLookupOrder(const WideString& Value)
{
    ForceAssigned(FLookupOrder, u"LookupOrder");
    SetAsWideString(FLookupOrder, Value);
}
