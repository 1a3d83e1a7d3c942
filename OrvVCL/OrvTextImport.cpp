/*
 * Pairs the columns of a comma-separated source with fields of a table and copies the rows in, one
 * append and post per row. Setup has to come first: it loads the source and the stored map and
 * fills the column names, their targets and the list of free targets, which MapColumn, MoveMapping
 * and UnmapColumn then change together. Import hands the rows to ImportRows, which collects the
 * IDs of posted rows and the CSV lines of refused ones. If that fails, Import has the posted rows
 * deleted; if it succeeds, the refused lines go to a file.
 */
#include "OrvTextImport.h"

#include "IntegerText.h"
#include "OrvCSV.h"
#include "OrvDB.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"

namespace {
ORV_RESOURCESTRING(OrvTextImport, SMappingError, "Mapping error [%s] -> [%s]");
ORV_RESOURCESTRING(OrvTextImport, SContinue, "Do you want to continue?");
ORV_RESOURCESTRING(OrvTextImport, SRemoveMapping, "Would you like to remove the mapping between [%s] and [%s]?");
ORV_RESOURCESTRING(OrvTextImport, SKeepForLater, "If you choose to continue, this record will be saved for future attempts.");
ORV_RESOURCESTRING(OrvTextImport, SNothingImported, "No records were imported.");

// ProblemRecordsFileName writes this text and CoreName searches for it; with another text, problem
// files already on disk would no longer lead to their source's map file.
constexpr WideStringView ProblemRecordsMark = u"_Problem records_";
// The map file's value of a column the user left unmapped on purpose.
constexpr WideStringView UnmappedMark = u".";

WideString FileRoot(const WideString& FileName)
{
    const WideString Name = WideExtractFileName(FileName);
    return Name.substr(0, Name.size() - WideExtractFileExt(Name).size());
}
} // namespace

WideString CoreName(const WideString& FileRoot)
{
    // The search starts at index 1, so a root that is nothing but the mark stays whole instead of
    // shrinking to an empty name. Cutting at the first match also reduces "list_Problem
    // records_1_Problem records_1" to "list".
    const std::size_t At = FileRoot.find(ProblemRecordsMark, 1);
    return At == WideString::npos ? FileRoot : FileRoot.substr(0, At);
}

WideString FieldMapFileName(const WideString& SourceFile)
{
    return WideExtractFilePath(SourceFile) + CoreName(FileRoot(SourceFile)) + u"_field map.map";
}

WideString ProblemRecordsFileName(const WideString& SourceFile)
{
    const WideString Stem = WideExtractFilePath(SourceFile) + FileRoot(SourceFile) + WideString(ProblemRecordsMark);
    for (int N = 1;; ++N) {
        WideString Name = Stem + IntToStr(N) + u".csv";
        if (!WideFileExists(Name))
            return Name;
    }
}

std::vector<WideString> MapSourceColumns(const std::vector<WideString>& Columns, TOrvStrings& Map,
                                         TOrvStringList& Targets, const TDisplayNameOfField& DisplayNameOfField)
{
    std::vector<WideString> Mapping;
    for (const WideString& Name : Columns) {
        Mapping.emplace_back();
        WideString Target = Map.IndexOfName(Name) >= 0 ? Map.Values(Name) : WideString();
        if (Target == UnmappedMark)
            continue;
        int Index = -1;
        // A stored target counts only while it is still in Targets; one that is not importable, or
        // that an earlier column took, gives way to the column's own name. "FamilyName" without a
        // map line is not found by that name either and is then looked up as a field, giving
        // "Family Name".
        if (Target.empty() || !Targets.Find(Target, Index))
            Target = Name;
        if (!Targets.Find(Target, Index))
            if (WideString Shown = DisplayNameOfField(Target); !Shown.empty())
                Target = Shown;
        if (Targets.Find(Target, Index)) {
            Mapping.back() = Targets.Strings(Index);
            Targets.Delete(Index);
        }
    }
    return Mapping;
}

TOrvTextImport::TOrvTextImport() : FTargets(std::make_unique<TOrvStringList>())
{
    // Find needs a sorted list, and Add in UnmapColumn then puts a returned target back in its
    // sorted place.
    FTargets->SetSorted(true);
}

// Defined here because unique_ptr needs the full TOrvCSVTable type to delete it, and the header
// only declares that class.
TOrvTextImport::~TOrvTextImport() = default;

int TOrvTextImport::RecordCount() const
{
    return FSource ? FSource->RecordCount() : 0;
}

bool TOrvTextImport::TableHasDisplayName(const WideString& Name) const
{
    return FTable->DisplayNames()->IndexOf(Name) >= 0;
}

void TOrvTextImport::Setup(const WideString& SourceFile, TOrvTable* Table)
{
    ForceAssigned(Table, u"Table");
    FTable = Table;
    FSourceFile = SourceFile;
    FMapFile = FieldMapFileName(SourceFile);
    FTargets->Clear();
    FTargets->Assign(Table->DisplayNames());
    Table->RemoveNoImportFieldNames(FTargets.get(), false);

    FSource = std::make_unique<TOrvCSVTable>(nullptr);
    FSource->LoadFromFile(SourceFile);
    TOrvStringList Map;
    if (WideFileExists(FMapFile))
        Map.LoadFromFile(FMapFile);

    FColumns.clear();
    for (int I = 0; I < FSource->FieldCount(); ++I) {
        FSource->Fields()[I]->SetDisplayWidth(20);
        FColumns.push_back(FSource->Fields()[I]->FieldName());
    }
    FMapping = MapSourceColumns(FColumns, Map, *FTargets, [Table](const WideString& Name) {
        TField* Field = Table->FindDisplayField(Name);
        return Field ? Field->DisplayName() : WideString();
    });
}

void TOrvTextImport::MapColumn(int Column, const WideString& Target)
{
    int Index = -1;
    if (!FTargets->Find(Target, Index))
        return;
    // Delete comes before UnmapColumn because that may add the column's old target, which could
    // shift the position Index holds.
    FTargets->Delete(Index);
    UnmapColumn(Column);
    FMapping[Column] = Target;
}

void TOrvTextImport::MoveMapping(int From, int To)
{
    if (From == To || FMapping[From].empty())
        return;
    // The target passes straight to the other column without entering the list; only what To held
    // before goes back there. With Age on column 2 and Given Name on column 0, moving 2 to 0 frees
    // Given Name.
    const WideString Target = FMapping[From];
    FMapping[From].clear();
    UnmapColumn(To);
    FMapping[To] = Target;
}

void TOrvTextImport::UnmapColumn(int Column)
{
    // The early return keeps empty text out of the target list and lets MapColumn and MoveMapping
    // call this for a column with no target.
    if (FMapping[Column].empty())
        return;
    FTargets->Add(FMapping[Column]);
    FMapping[Column].clear();
}

void TOrvTextImport::SaveFieldMappings()
{
    TOrvStringList Map;
    // The old lines are read back first so that entries for columns this source lacks survive;
    // sources with the same core name share the file.
    if (WideFileExists(FMapFile))
        Map.LoadFromFile(FMapFile);
    for (std::size_t C = 0; C < FColumns.size(); ++C) {
        const WideString& Name = FColumns[C];
        if (Name.empty())
            continue;
        if (!FMapping[C].empty()) {
            Map.SetValues(Name, FMapping[C]);
        } else if (TableHasDisplayName(Name) && FTargets->IndexOf(Name) >= 0) {
            // Without the mark, the next Setup would match the column to the field of its own name
            // again.
            Map.SetValues(Name, WideString(UnmappedMark));
        } else if (const int Line = Map.IndexOfName(Name); Line >= 0) {
            Map.Delete(Line);
        }
    }
    Map.SaveToFile(FMapFile);
}

void TOrvTextImport::ImportRows(std::vector<Integer>& AddedIDs, TOrvStringList& Problems,
                                const TImportProgress& Progress)
{
    const int Count = RecordCount();
    const bool RequeryOnTheWay = FTable->CursorLocation() == clUseClient &&
                                 Orv_WideUpperCase(FTable->GetCommandText()).find(u"WHERE") != WideString::npos;
    int Row = 0;
    for (FSource->First(); !FSource->Eof(); FSource->Next()) {
        ++Row;
        if (Progress)
            Progress(WideFormat(u"%d of %d", {Row, Count}));
        // A filtered client-side table would hold every added row in memory
        // beside its own; re-reading drops those its condition leaves out.
        if (Row % 250 == 0 && RequeryOnTheWay)
            FTable->Requery();
        FTable->Append();
        for (std::size_t C = 0; C < FColumns.size(); ++C) {
            // Tested again for each row, since the answer to a mapping error below can unmap the
            // column for the rows still to come.
            if (FMapping[C].empty())
                continue;
            try {
                SetAsWideString(FTable->FieldByDisplayName(FMapping[C]), GetAsWideString(FSource->Fields()[static_cast<int>(C)]));
            } catch (const EAbort&) {
                // EAbort is itself an Exception, so it has to be caught first; otherwise giving up
                // would be shown as a mapping error.
                throw;
            } catch (const Exception& E) {
                const WideString Question = E.Message() + u"\r\n\r\n" +
                                            WideFormat(WideLoadResString(&SMappingError), {FColumns[C], FMapping[C]}) +
                                            u"\r\n\r\n" + WideLoadResString(&SContinue);
                // Anything but Yes gives up the import. After Yes the row goes on to its other
                // columns and is still posted, without this value.
                if (WideMessageDlg(Question, mtError, mbYesNoCancel, 0) != mrYes)
                    Abort();
                const int Remove = WideMessageDlg(
                    WideFormat(WideLoadResString(&SRemoveMapping), {FColumns[C], FMapping[C]}), mtConfirmation,
                    mbYesNoCancel, 0);
                // No keeps the mapping, so a later row with a bad value asks again.
                if (Remove != mrYes && Remove != mrNo)
                    Abort();
                if (Remove == mrYes)
                    UnmapColumn(static_cast<int>(C));
            }
        }
        try {
            FTable->SafePost();
            AddedIDs.push_back(FTable->IDField()->AsInteger());
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& E) {
            const WideString Question = E.Message() + u"\r\n\r\n" + WideLoadResString(&SContinue) + u"\r\n\r\n" +
                                        WideLoadResString(&SKeepForLater);
            if (WideMessageDlg(Question, mtError, mbYesNoCancel, 0) != mrYes)
                Abort();
            Problems.Add(GetCsvLineForRecord(FSource.get()));
        }
    }
}

WideString TOrvTextImport::Import(bool MatchDuplicates, bool InitialMatching, const TSetDuplicateMatching& SetMatching,
                                  const TDeleteImportedIDs& DeleteIDs, const TImportProgress& Progress)
{
    const bool SwitchMatching = SetMatching && MatchDuplicates != InitialMatching;
    std::vector<Integer> AddedIDs;
    TOrvStringList Problems;
    auto TakeBack = [&] {
        // Cancelling drops a half-filled row, which was never posted and so has no entry in
        // AddedIDs.
        if (FTable->InEditMode())
            FTable->Cancel();
        if (SwitchMatching)
            SetMatching(InitialMatching);
        if (DeleteIDs && !AddedIDs.empty())
            DeleteIDs(AddedIDs);
    };
    if (SwitchMatching)
        SetMatching(MatchDuplicates);
    try {
        FTable->Notifier()->LockUpdate();
        try {
            ImportRows(AddedIDs, Problems, Progress);
        } catch (...) {
            if (FTable->InEditMode())
                FTable->Cancel();
            FTable->Notifier()->UnlockUpdate();
            throw;
        }
        FTable->Notifier()->UnlockUpdate();
    } catch (const EAbort&) {
        TakeBack();
        throw;
    } catch (Exception& E) {
        TakeBack();
        // E is caught by non-const reference, so the rethrow carries the longer message. EAbort is
        // passed on unchanged above.
        E.SetMessage(E.Message() + u"\r\n\r\n" + WideLoadResString(&SNothingImported));
        throw;
    }
    if (SwitchMatching)
        SetMatching(InitialMatching);
    if (Problems.Count() == 0)
        return {};
    // The heading goes in only after the count test, which would otherwise never find the list
    // empty.
    Problems.Insert(0, GetCsvLineForFieldNames(FSource.get()));
    const WideString ProblemFile = ProblemRecordsFileName(FSourceFile);
    SaveCsvLinesToFile(&Problems, ProblemFile);
    return ProblemFile;
}
