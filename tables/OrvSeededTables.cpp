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

namespace {

// A resource string compiled into the program.
TResStringRec ResString(const char* Text) { return {&HInstance, reinterpret_cast<std::uintptr_t>(Text)}; }

} // namespace

// The seed descriptions, translated with the program; each group is named
// after the module that owns its strings.
namespace OrvTable_TimeFrame {
const TResStringRec SMonthly = ResString("monthly");
const TResStringRec SBiMonthly = ResString("bi-monthly");
const TResStringRec SQuarterly = ResString("quarterly");
const TResStringRec SQuadMonthly = ResString("quad-monthly");
const TResStringRec SSemiAnnual = ResString("semi-annual");
const TResStringRec SAnnual = ResString("annual");
const TResStringRec SBiennial = ResString("biennial");
} // namespace OrvTable_TimeFrame

namespace OrvTable_ZelPhase {
const TResStringRec SNotApplicable = ResString("n/a");
const TResStringRec SNeverContacted = ResString("Never Contacted");
const TResStringRec SAskInFuture = ResString("Ask in Future");
const TResStringRec SCallForAppt = ResString("Call for Appt");
const TResStringRec SApptScheduled = ResString("Appt Scheduled");
const TResStringRec SCallForDecision = ResString("Call for Decision");
const TResStringRec SPartnerFinancial = ResString("PARTNER-Financial");
const TResStringRec SPartnerSpecial = ResString("PARTNER-Special");
const TResStringRec SPartnerPray = ResString("PARTNER-Pray");
const TResStringRec SNotInterested = ResString("Not Interested");
const TResStringRec SNeverAsk = ResString("Never Ask");
} // namespace OrvTable_ZelPhase

namespace OrvTable_FamilyLevel {
const TResStringRec SVeryExtendedFamily = ResString("Very Extended");
const TResStringRec SCousin = ResString("Cousin");
const TResStringRec SUncleAunt = ResString("Uncle/Aunt");
const TResStringRec SGrandParent = ResString("Grandparent");
const TResStringRec SNephewNiece = ResString("Nephew/Niece");
const TResStringRec SSibling = ResString("Sibling");
const TResStringRec SParent = ResString("Parent");
const TResStringRec SGrandChild = ResString("Grandchild");
const TResStringRec SSonDaughter = ResString("Son/Daughter");
const TResStringRec SImmediateFamily = ResString("Immediate");
} // namespace OrvTable_FamilyLevel

namespace OrvTable_FamilySide {
const TResStringRec SHis = ResString("His");
const TResStringRec SHers = ResString("Hers");
} // namespace OrvTable_FamilySide

namespace OrvTable_LikelyToGive {
const TResStringRec SUnassigned = ResString("Unassigned");
const TResStringRec SLeastLikely = ResString("Least Likely");
const TResStringRec SLikely = ResString("Likely");
const TResStringRec SMostLikely = ResString("Most Likely");
} // namespace OrvTable_LikelyToGive

namespace OrvTable_HistoryResult {
const TResStringRec SDone = ResString("Done");
const TResStringRec SReceived = ResString("Received");
const TResStringRec SAttempted = ResString("Attempted");
} // namespace OrvTable_HistoryResult

namespace OrvTable_TaskType {
const TResStringRec SAppointment = ResString("Appointment");
const TResStringRec SThank = ResString("Thank");
const TResStringRec SToDo = ResString("To Do");
const TResStringRec SCall = ResString("Call");
const TResStringRec SReminderLetter = ResString("Reminder Letter");
const TResStringRec SSupportLetter = ResString("Support Letter");
const TResStringRec SLetter = ResString("Letter");
const TResStringRec SPreCallLetter = ResString("Pre Call Letter");
const TResStringRec SEmail = ResString("Email");
} // namespace OrvTable_TaskType

namespace {

struct TSeedRow {
    Integer ID;
    WideString Description;
};

WideString Res(const TResStringRec& S) { return WideLoadResString(&S); }

// Runs Seed with the channel locked, so that listeners re-read once.
template <class TSeed>
void SeedLocked(TOrvListTable* Table, TSeed Seed)
{
    Table->LockUpdate();
    try {
        Seed();
    } catch (...) {
        Table->UnlockUpdate();
        throw;
    }
    Table->UnlockUpdate();
}

// Puts back every seed row, in order; other rows stay as they are.
void SeedListTable(TOrvListTable* Table, std::initializer_list<TSeedRow> Rows)
{
    SeedLocked(Table, [&] {
        for (const TSeedRow& row : Rows)
            Table->CheckItem(row.ID, row.Description);
    });
}

template <class TTable>
TClassInfo ListTableClassInfo(const char16_t* Name)
{
    return TClassInfoBuilder<TTable>(Name, &TOrvListTable::StaticClassInfo()).Build();
}

} // namespace

// ---- TOrvTimeFrameTable ----

TOrvTimeFrameTable::TOrvTimeFrameTable(TComponent* AOwner) : TOrvListTable(AOwner, scTimeFrame)
{
    GetMergeFields()->Add(u"TimeFrameID");
}

const TClassInfo& TOrvTimeFrameTable::StaticClassInfo()
{
    static const TClassInfo Info = ListTableClassInfo<TOrvTimeFrameTable>(u"TOrvTimeFrameTable");
    return Info;
}

void TOrvTimeFrameTable::InitLookupTable()
{
    using namespace OrvTable_TimeFrame;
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
    TOrvListTable::BindQuickFields();
    FHistoryTypeID = FieldByName(u"HistoryTypeID");
}

void TOrvTaskTypeTable::InternalClose()
{
    FHistoryTypeID = nullptr;
    TOrvListTable::InternalClose();
}

Integer TOrvTaskTypeTable::GetQHistoryTypeID() const
{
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
    SafePost();
}

void TOrvTaskTypeTable::CheckTaskTypeItem(Integer ID, const WideString& Description, Integer HistoryTypeID)
{
    if (!GotoID(ID)) {
        AddTaskTypeItem(ID, Description, HistoryTypeID);
        return;
    }
    if (GetQDesc() == Description && GetQHistoryTypeID() == HistoryTypeID)
        return;
    Edit();
    SetQDesc(Description);
    SetQHistoryTypeID(HistoryTypeID);
    SafePost();
}

void TOrvTaskTypeTable::InitLookupTable()
{
    struct TTaskTypeSeed {
        Integer ID;
        const TResStringRec& Description;
        Integer HistoryTypeID;
    };
    using namespace OrvTable_TaskType;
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
    SeedLocked(this, [&] {
        for (const TTaskTypeSeed& seed : seeds)
            CheckTaskTypeItem(seed.ID, Res(seed.Description), seed.HistoryTypeID);
    });
}

// ---- TOrvTaskReasonTable ----

TOrvTaskReasonTable::TOrvTaskReasonTable(TComponent* AOwner) : TOrvListTable(AOwner, scTaskReason) {}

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
    TOrvZelConnection* connection = GetConnection();
    ForceAssigned(connection, u"Connection");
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

void TOrvLookupFavoriteTable::SetQLookupOrder(const WideString& Value)
{
    ForceAssigned(FLookupOrder, u"LookupOrder");
    SetAsWideString(FLookupOrder, Value);
}
