/*
 * Applies a text file of reference and translation pairs to a translation table, and writes the
 * table's comments out. Both jobs visit the rows through ForEachRow, which lifts the filter for
 * the walk. The import first indexes the file's reference texts in a sorted list, each carrying
 * its line position as its object, and then asks GetTranIndex about each row's reference.
 */
#include "TranslationFiles.h"

#include "OrvSysUtils.h"
#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(TranslationFiles, SInvalidTranslationFile, "Invalid Translation File.");
ORV_RESOURCESTRING(TranslationFiles, SUnpairedReferenceText,
                   "The translation file ends with a reference text that has no translation.");

// Every row in turn, the filter off and the controls frozen; the filter,
// the controls and the position come back however the walk ends.
template <typename Visit>
void ForEachRow(TOrvTransTable* Table, Visit&& Each)
{
    const bool Filtered = Table->Filtered();
    Table->DisableControls();
    Table->SetFiltered(false);
    const TBookmark Mark = Table->IsEmpty() ? TBookmark() : Table->Bookmark();
    const auto Restore = [&] {
        // The bookmark was taken with the filter off, so the row is sought before the filter
        // returns and might hide it.
        if (!Mark.empty() && Table->BookmarkValid(Mark))
            Table->GotoBookmark(Mark);
        Table->SetFiltered(Filtered);
        Table->EnableControls();
    };
    try {
        for (Table->First(); !Table->Eof(); Table->Next())
            Each();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}
} // namespace

int GetTranIndex(TOrvStringList* List, const WideString& Text)
{
    int Index = -1;
    if (!List->Find(Text, Index))
        return -1;
    if (List->Strings(Index) != Text) {
        if (Index > 0 && List->Strings(Index - 1) == Text)
            --Index;
        else if (Index + 1 < List->Count() && List->Strings(Index + 1) == Text)
            ++Index;
    }
    // Position 0 is stored as a null object and is a valid answer; only -1 means that the text is
    // absent.
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(List->Objects(Index)));
}

void ImportTextTranslation(TOrvTransTable* Table, const WideString& FileName)
{
    TOrvStringList Lines;
    Lines.LoadFromFile(FileName);
    if (Lines.Count() == 0 || Lines.Strings(0) != TranslationTextFileHeader)
        throw EOrvGeneralError(WideLoadResString(&SInvalidTranslationFile));
    Lines.Delete(0);
    if (Lines.Count() % 2 != 0)
        throw EOrvGeneralError(WideLoadResString(&SUnpairedReferenceText));
    TOrvStringList References;
    References.SetCaseSensitive(false);
    References.SetSorted(true);
    References.SetDuplicates(dupIgnore);
    // With the header gone, references stand at even positions and their translations one further:
    // 0 and 1, 2 and 3. If a reference comes twice, even in another case, dupIgnore keeps the
    // first pair.
    for (int Index = 0; Index < Lines.Count(); Index += 2)
        References.AddObject(Lines.Strings(Index), reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(Index)));
    ForEachRow(Table, [&] {
        const int Found = GetTranIndex(&References, Table->GetQRefValue());
        if (Found < 0)
            return;
        Table->Edit();
        Table->SetQTranValue(Lines.Strings(Found + 1));
        Table->SetQTranslated(true);
        Table->Post();
    });
}

void SaveCommentFile(TOrvTransTable* Table, const WideString& FileName)
{
    TOrvStringList Comments;
    ForEachRow(Table, [&] {
        if (!Table->GetQComment().empty())
            Comments.SetValues(Table->GetQTranID(), Table->GetQComment());
    });
    Comments.SaveToFile(FileName);
}
