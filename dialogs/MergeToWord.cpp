/*
 * Exports the displayed contact group to a data file and has a word processor open a document
 * against it. DoContactsWordMerge runs the sequence: it settles whether column names are
 * translated, exports, starts the word processor, opens or creates the document, attaches the data
 * and shows the result. The merge dialog and the favourites both end there. The export walks the
 * shared ZelData table itself, so it locks updates and goes back to the current contact
 * afterwards. The word processor comes from a replaceable factory, which is asked anew for each
 * merge.
 */
#include "MergeToWord.h"

#include "CodePages.h"
#include "DBFields.h"
#include "DbPropLink.h"
#include "MergeToWordFavoritesForm.h"
#include "MergeToWordForm.h"
#include "MergeToWordProgressForm.h"
#include "OrvCSV.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVForms.h"
#include "OrvQVUtils.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "UnicodeText.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <fstream>
#include <sys/stat.h>

ORV_RESOURCESTRING(MergeToWord, SPledgeFrequencyDescription, "PledgeFrequency_Description");
ORV_RESOURCESTRING(MergeToWord, SFamilyLevelDescription, "FamilyLevel_Description");
ORV_RESOURCESTRING(MergeToWord, SFamilySideDescription, "FamilySide_Description");
ORV_RESOURCESTRING(MergeToWord, SExportingContactData, "Exporting contact data...");
ORV_RESOURCESTRING(MergeToWord, SStartingWord, "Starting Word...");
ORV_RESOURCESTRING(MergeToWord, SOpeningData, "Opening data...");
ORV_RESOURCESTRING(MergeToWord, SOpeningDocument, "Opening document...");
ORV_RESOURCESTRING(MergeToWord, SNavigatingToContact, "Navigating to contact...");

namespace {

// A static inside the function is built on first use, so a factory can be set during static
// initialisation whatever the order.
TWordApplicationFactory& Factory()
{
    static TWordApplicationFactory Instance;
    return Instance;
}

std::unique_ptr<IWordApplication> CreateWordApplication()
{
    if (Factory())
        return Factory()();
    // A folder that outlives the run: the user may go on writing in the shown
    // document and save it where it is.
    return CreateDocxWordApplication(UserTempFolder(u"OrvZel merges"));
}

// The file's bytes: the system code page when it holds every character,
// else UTF-8 after its mark.
void WriteMergeDataFile(const WideString& FileName, const WideString& Text)
{
    AnsiString Bytes;
    const auto Ansi = EncodeCodePage(SystemCodePage(), Text);
    // One character the code page cannot hold is enough to switch the whole file, header included,
    // to UTF-8.
    if (Ansi && !Ansi->UsedDefaultChar)
        Bytes = Ansi->Bytes;
    else
        Bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(Text);
    std::ofstream Stream(Utf16ToUtf8(FileName), std::ios::binary | std::ios::trunc);
    Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Closed before the check, so a failure while the last bytes are flushed is noticed too.
    Stream.close();
    if (!Stream)
        throw Exception(u"The merge data file \"" + FileName + u"\" could not be written.");
    // The contacts' names and addresses are the user's data.
    ::chmod(Utf16ToUtf8(FileName).c_str(), S_IRUSR | S_IWUSR);
}

// The contact's line: its export fields as text (the notes as plain text),
// then the descriptions of its pledge frequency, family level and side.
WideString ContactLine(TOrvStrings* Fields, TOrvContactTable* Contacts)
{
    // The cells must come in the order of the header ExportDisplayContactToCsvFile builds: the
    // listed fields, then the three descriptions. The field objects read the table's current
    // record, so the caller has to move the table before each call.
    WideString Line;
    for (int I = 0; I < Fields->Count(); ++I) {
        auto* Field = static_cast<TField*>(Fields->Objects(I));
        const WideString Text = GetWideText(Field);
        Csv_AddValue(Line, Fields->Strings(I) == u"Notes" ? RTFToPlainText(Text) : Text);
    }
    auto Description = [Contacts](IListTable* List, const char16_t* FieldName) {
        TField* Field = Contacts->FieldByName(FieldName);
        // A null ID still yields an empty cell, so the columns after it keep their place.
        return Field->IsNull() ? WideString() : List->DescFromID(Field->AsInteger());
    };
    Csv_AddValue(Line, Description(ZelData->TimeFrame, u"PledgeFrequency"));
    Csv_AddValue(Line, Description(ZelData->FamilyLevel, u"FamilyLevel"));
    Csv_AddValue(Line, Description(ZelData->FamilySide, u"FamilySide"));
    return Line;
}

} // namespace

void SetWordApplicationFactory(TWordApplicationFactory Factory_) { Factory() = std::move(Factory_); }

WideString AliasZelFolder(const WideString& FileName, const WideString& ZelFolder)
{
    // Trailing slashes are dropped so that "/docs/Zel/" and "/docs/Zel" act alike; either turns
    // "/docs/Zel/a.docx" into "[Zel]/a.docx". A lone "/" is kept.
    WideString Folder = ZelFolder;
    while (Folder.size() > 1 && Folder.back() == u'/')
        Folder.pop_back();
    // The length test comes first because the last test reads the character just past the folder.
    // A name equal to the folder comes back unchanged.
    if (Folder.empty() || FileName.size() <= Folder.size() || FileName.compare(0, Folder.size(), Folder) != 0 ||
        FileName[Folder.size()] != u'/')
        return FileName;
    return WideString(ZelFolderAlias) + FileName.substr(Folder.size());
}

int ExportDisplayContactToCsvFile(const WideString& FileName, bool TranslatedNames, TMergeToWordProgressForm* Window)
{
    TOrvFilteredContactTable* Group = ZelData->DisplayContact;
    TOrvStringList Fields;
    Group->GetExportFields(&Fields);
    WideString Header;
    for (int I = 0; I < Fields.Count(); ++I)
        Csv_AddValue(Header, TranslatedNames ? static_cast<TField*>(Fields.Objects(I))->DisplayName() : Fields.Strings(I));
    // The order has to match the three values ContactLine adds last, or the descriptions land
    // under the wrong headings.
    const struct {
        const char16_t* Name;
        PResStringRec Translated;
    } Descriptions[] = {{u"PledgeFrequency_Description", &SPledgeFrequencyDescription},
                        {u"FamilyLevel_Description", &SFamilyLevelDescription},
                        {u"FamilySide_Description", &SFamilySideDescription}};
    for (const auto& Column : Descriptions)
        Csv_AddValue(Header, TranslatedNames ? WideLoadResString(Column.Translated) : WideString(Column.Name));

    // With no IDs the table is walked from first to last; otherwise the listed keys are visited
    // one by one. The count for the progress bar follows the same choice.
    const std::vector<Integer> GroupIDs = Group->GroupIDs();
    const int Count = GroupIDs.empty() ? Group->RecordCount() : static_cast<int>(GroupIDs.size());
    if (Window) {
        Window->ProgressBar->SetMin(0);
        Window->ProgressBar->SetMax(Count);
        Window->ProgressBar->SetStep(1);
    }
    // An empty group has no current contact to come back to.
    const bool HasCurrent = !Group->IsEmpty();
    // Read before the walk moves the table. It serves both to find the position to return and to
    // go back afterwards.
    const Integer Current = HasCurrent ? Group->GetQID() : 0;
    int Position = 0;
    WideString Text = Header;
    // Every lock needs its unlock, so the normal path and the catch block both go back to the
    // contact and then unlock.
    Group->LockUpdate();
    try {
        // Everyone is held in the group's order; a chosen group in key order,
        // its order being the list of its keys.
        auto Add = [&](int Row) {
            Text += u"\r\n";
            Text += ContactLine(&Fields, Group);
            // Records the row at which the current contact comes up: if it is the third one
            // exported, the result is 3. It stays 0 when the group is empty.
            if (Position == 0 && HasCurrent && Group->GetQID() == Current)
                Position = Row;
            if (Window)
                Window->ProgressBar->StepIt();
        };
        if (GroupIDs.empty()) {
            int Row = 0;
            for (Group->First(); !Group->Eof(); Group->Next())
                Add(++Row);
        } else {
            for (std::size_t I = 0; I < GroupIDs.size(); ++I) {
                Group->ForceID(GroupIDs[I]);
                Add(static_cast<int>(I) + 1);
            }
        }
    } catch (...) {
        if (HasCurrent)
            Group->GotoID(Current);
        Group->UnlockUpdate();
        throw;
    }
    if (HasCurrent)
        Group->GotoID(Current);
    Group->UnlockUpdate();
    // Written only once all lines are built, so an export that fails part way does not touch the
    // file.
    WriteMergeDataFile(FileName, Text);
    return Position;
}

bool GetDocumentLocalizedFieldNamesSetting(const WideString& DocName)
{
    if (DocName.empty() || !WideFileExists(DocName))
        return ZelData->ZelConnection->GetBoolProp(skMailMergeLocalizedFieldNames);
    // An existing document answers for itself; without the property it gets the untranslated field
    // names.
    return ReadDocumentBoolProperty(DocName, WideString(LocalizedFieldNamesProperty)).value_or(false);
}

void DoContactsWordMerge(const WideString& DocName, TMergeDocumentType DocType, const WideString& DataFileName)
{
    THourGlass HourGlass;
    std::unique_ptr<TMergeToWordProgressForm> Window(new TMergeToWordProgressForm(Application()));
    Window->Show();
    const WideString DataFile = DataFileName.empty() ? GetGarbageCollectedTempFile(u".doc") : DataFileName;

    Window->SetStatus(WideLoadResString(&SExportingContactData));
    // Settled before the export because the header depends on it. A new document records the same
    // value below, so a later merge with it uses the same kind of names.
    const bool Translated = GetDocumentLocalizedFieldNamesSetting(DocName);
    const int Current = ExportDisplayContactToCsvFile(DataFile, Translated, Window.get());
    // The bar counts exported contacts; the steps after this report by status text alone.
    Window->ProgressBar->SetVisible(false);

    Window->SetStatus(WideLoadResString(&SStartingWord));
    std::unique_ptr<IWordApplication> Word = CreateWordApplication();
    if (!DocName.empty()) {
        Word->OpenDocument(DocName);
    } else {
        Word->AddDocument();
        Word->SetDocumentProperty(WideString(LocalizedFieldNamesProperty), Translated);
    }

    Window->SetStatus(WideLoadResString(&SOpeningData));
    Word->SetMainDocumentType(DocType);
    Word->OpenDataSource(DataFile);

    // Letters and catalogs open at the current contact; label sheets and
    // envelopes have no single record to go to.
    if (DocType != wdMailingLabels && DocType != wdEnvelopes) {
        Window->SetStatus(WideLoadResString(&SNavigatingToContact));
        // The position from the export fits here because it counts the data file's lines after the
        // header.
        Word->SetActiveRecord(Current);
    } else {
        Window->Hide();
    }
    Window->SetStatus(WideLoadResString(&SOpeningDocument));
    Word->Show(!DocName.empty());
}

void DoMergeFavorite(Integer FavoriteID)
{
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    // The document name is read from the table's current record, so the move has to come first.
    Favorites->ForceID(FavoriteID);
    DoContactsWordMerge(Favorites->GetTranslatedDocName(), wdFormLetters, WideString());
}

void ShowMergeToWordForm()
{
    std::unique_ptr<TMergeToWordForm> Form(new TMergeToWordForm(Application()));
    // Any other result ends here with nothing exported. The form is destroyed only after the merge
    // returns.
    if (Form->ShowModal() == mrOk)
        DoContactsWordMerge(Form->DocumentName(), Form->DocumentType(), Form->DataFileName());
}

void ShowMergeFavoritesForm() { ShowModalAndFree<TMergeToWordFavoritesForm>(); }
