/*
 * Turns the form properties and named resource strings of a file into editable rows and writes
 * changed texts back. Init parses the file into FForms, FProperties and FStringTables, and a row
 * keeps only a number that leads back into them. Posting an edit first checks format specifiers,
 * then copies the text into those structures. Save takes the texts from there but gathers flags
 * and comments from the rows, so an edit that was not posted is not saved. The two imports walk
 * two tables side by side and profit from the sort by TranID that Init sets.
 */
#include "OrvVynTable.h"

#include "IntegerText.h"
#include "OrvFormatStrUtils.h"
#include "OrvJCLUtils.h"
#include "OrvQVFlashMsg.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvVynUtils.h"
#include "OrvWideFormat.h"
#include "SysUtils.h"

#include <set>

namespace {

// One row of kFields describes one column. The same list defines the fields, sets their widths
// after opening and lifts their read-only state in Init, so a new column needs an entry only
// there.
struct TFieldSpec {
    const WideChar* Name;
    TFieldType Type;
    bool Required;
    int DisplayWidth; // 0: hidden
};

const TFieldSpec kFields[] = {
    {u"TranID", ftWideString, true, 30},
    {u"TranType", ftWideString, true, 20},
    {u"StringTableIDOrPDfmProp", ftInteger, true, 0},
    {u"RefValue", ftWideString, false, 50},
    {u"TranValue", ftWideString, false, 40},
    {u"Comment", ftWideString, false, 40},
    {u"Translated", ftBoolean, true, 15},
};

// A sorted name=value list from the text of a module's data resource; the
// single line "." stands for an empty list.
std::unique_ptr<TOrvStringList> NameValueList(const WideString& Text)
{
    auto list = std::make_unique<TOrvStringList>();
    list->SetText(Text);
    if (list->Count() == 1 && list->Strings(0) == u".")
        list->Clear();
    // Sorted only after the text is in and the "." test is done.
    list->SetSorted(true);
    return list;
}

// The counterpart of NameValueList: no lines become ".", which that function reads back as an
// empty list.
WideString ListTextOrDot(TOrvStringList& Lines)
{
    return Lines.Count() == 0 ? WideString(u".") : Lines.Text();
}

// Keeps the position, switches filtering off and the controls' updates off
// for as long as it lives.
class TTableWalk {
public:
    explicit TTableWalk(TOrvTransTable* Table) : FTable(Table), FFiltered(Table->Filtered())
    {
        FTable->DisableControls();
        // The filter goes off before the bookmark is taken, so that a walk from First to Eof also
        // meets rows the filter would hide. An empty table leaves the bookmark empty, and the
        // destructor then moves nowhere.
        FTable->SetFiltered(false);
        if (!FTable->IsEmpty())
            FBookmark = FTable->Bookmark();
    }
    ~TTableWalk()
    {
        // A destructor must not throw, least of all while another exception is unwinding, so a
        // failed return to the old row is dropped. EnableControls stands outside the try because
        // it has to balance DisableControls in either case.
        try {
            if (!FBookmark.empty() && FTable->BookmarkValid(FBookmark))
                FTable->GotoBookmark(FBookmark);
            FTable->SetFiltered(FFiltered);
        } catch (...) {
        }
        FTable->EnableControls();
    }

private:
    TOrvTransTable* FTable;
    bool FFiltered;
    TBookmark FBookmark;
};

} // namespace

TOrvTransTable::TOrvTransTable(TComponent* AOwner) : TOrvVarArrayDataSet(AOwner) {}

TOrvTransTable::~TOrvTransTable() = default;

const TClassInfo& TOrvTransTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTransTable>(u"TOrvTransTable", &TOrvVarArrayDataSet::StaticClassInfo()).Build();
    return Info;
}

void TOrvTransTable::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    for (const TFieldSpec& spec : kFields)
        FieldDefs().Add(spec.Name, spec.Type, 0, spec.Required);
}

void TOrvTransTable::DoAfterOpen()
{
    for (const TFieldSpec& spec : kFields) {
        TField* field = Field(spec.Name);
        if (spec.DisplayWidth == 0)
            field->SetVisible(false);
        else
            field->SetDisplayWidth(spec.DisplayWidth);
    }
    TOrvVarArrayDataSet::DoAfterOpen();
}

void TOrvTransTable::DoOnNewRecord()
{
    // Translated is a required field, so a new row needs a value even if nobody sets one.
    Field(u"Translated")->SetAsBoolean(false);
    TOrvVarArrayDataSet::DoOnNewRecord();
}

void TOrvTransTable::DoBeforePost()
{
    // Only resource strings with a reference text are compared. Rows being filled by Init have no
    // reference yet and pass, and ImportReferenceValues suspends the check while it changes
    // references.
    if (!FSuspendFormatCheck && IsResourceString() && !GetQRefValue().empty())
        CompareFormatStrings(GetQRefValue(), GetQTranValue());
    TOrvVarArrayDataSet::DoBeforePost();
}

void TOrvTransTable::InternalPost()
{
    // Read before the inherited post, so that the decision below rests on the state in which the
    // post began.
    const bool editing = State() == dsEdit;
    TOrvVarArrayDataSet::InternalPost();
    // Rows added by Init already hold the text of the parsed data, so writing it back would be
    // pointless and would mark a fresh table as modified.
    if (!editing || FFilling)
        return;
    // The type decides how the row's number is read: as a string ID for the string tables, or as
    // an index into FProperties.
    if (IsResourceString())
        UpdateStringTable(FStringTables, GetQStringTableID(), GetQTranValue());
    else
        GetQDfmProp()->SetUserText(GetQTranValue());
    FModified = true;
}

// Appends one row and takes its comment and flag out of the two lists. Used entries are deleted,
// so they serve one row only and later searches have fewer lines to pass.
void TOrvTransTable::AddRow(const WideString& TranID, const WideString& TranType, int Reference, const WideString& Text,
                            TOrvStringList& Comments, TOrvStringList& Translated)
{
    Append();
    SetQTranID(TranID);
    SetQTranType(TranType);
    Field(u"StringTableIDOrPDfmProp")->SetAsInteger(Reference);
    SetQTranValue(Text);
    int index = Translated.IndexOfName(TranID);
    if (index >= 0) {
        const WideString flag = Translated.ValueFromIndex(index);
        // "TRUE" or another text sets the flag; an empty value and "false" in any case leave it
        // off. A TranID that is missing from the list keeps the false from DoOnNewRecord.
        SetQTranslated(!flag.empty() && !WideSameText(flag, u"false"));
        Translated.Delete(index);
    }
    index = Comments.IndexOfName(TranID);
    if (index >= 0) {
        SetQComment(Comments.ValueFromIndex(index));
        Comments.Delete(index);
    }
    Post();
}

void TOrvTransTable::Init(const WideString& ExeName, const WideString& FileName)
{
    // These checks come before anything is changed, so a wrong file name leaves the present rows
    // in place.
    if (FileName.empty())
        throw EOrvInternalError(u"No filename given to initialize the translation table.");
    if (!WideFileExists(FileName))
        throw EOrvGeneralError(WideFormat(u"File %s doesn't exist.", {FileName}));
    VerifyExeHasOrvVynMetadata(FileName);

    DisableControls();
    SetFiltered(false);
    // Ends the filling state and enables the controls again on every way out, including an
    // exception from parsing.
    struct TRestore {
        TOrvTransTable* Table;
        ~TRestore()
        {
            Table->FFilling = false;
            Table->EnableControls();
        }
    } restore{this};
    FFilling = true;
    FFileName = FileName;
    FIsExe = WideSameText(FileName, ExeName);
    FModified = false;
    // The rows go first, because their numbers point into the lists cleared next.
    Close();
    FProperties.clear();
    FForms.clear();
    FStringTables.clear();
    Open();
    // An earlier Init on the program itself may have left TranValue and Translated read-only,
    // which would stop AddRow from filling them.
    for (const TFieldSpec& spec : kFields)
        Field(spec.Name)->SetReadOnly(false);

    const TDataModuleFile module(FileName);
    auto comments = NameValueList(GetRcText(module.Handle(), WideString(OrvVynCommentsResName)));
    auto translated = NameValueList(GetRcText(module.Handle(), WideString(OrvVynTranslatedResName)));

    GetDfmObjects(module.Handle(), FileName, FForms, FProperties);
    std::set<WideString> added;
    for (size_t i = 0; i < FProperties.size(); ++i) {
        TDfmProperty* property = FProperties[i];
        TOrvStringList* props = property->Owner()->Form()->TranslatableProps();
        int found = -1;
        // A property gets a row only if its form lists the path as translatable. A property named
        // like the resource string type is left out, since its row would be taken for a string.
        // The insert into added stands last, so only accepted paths are remembered, and a path met
        // twice, even in different case, gives one row.
        const WideString tranID = property->FullName();
        if (!props || !props->Find(tranID, found) || WideSameText(property->Name(), WideString(TranTypeResourceString)) ||
            !added.insert(Orv_WideUpperCase(tranID)).second)
            continue;
        // The reference is the place in FProperties, not the row number. If the second of three
        // properties is skipped, the two rows hold 0 and 2.
        AddRow(tranID, property->Name(), static_cast<int>(i), property->GetUserText(), *comments, *translated);
    }

    // The list of string names is read from a section of the file if it has one, otherwise from a
    // resource of the same name.
    const WideString names = PE_SectionExists(FileName, WideString(OrvVynDrcName))
                                 ? PE_GetSectionText(FileName, WideString(OrvVynDrcName))
                                 : GetRcText(module.Handle(), WideString(OrvVynDrcName));
    TOrvStringList nameTable;
    nameTable.SetText(names);
    nameTable.SetSorted(true);
    GetResourceStrings(module.Handle(), FStringTables);
    for (auto& table : FStringTables)
        for (int i = 0; i < table->Count(); ++i) {
            // The name list maps IDs to names: for string 7 the line "7=SomeName" gives the TranID
            // SomeName. A string without a name gets no row.
            const Word id = StringIDOf(table.get(), i);
            const WideString name = nameTable.Values(IntToStr(id));
            if (!name.empty())
                AddRow(name, WideString(TranTypeResourceString), id, table->Strings(i), *comments, *translated);
        }

    // Set after filling, because AddRow writes both fields. From here on a table of the program
    // refuses changes to them.
    Field(u"TranValue")->SetReadOnly(FIsExe);
    Field(u"Translated")->SetReadOnly(FIsExe);
    SetSort(u"TranID");
    First();
}

bool TOrvTransTable::FindTranID(const WideString& TranID)
{
    // The cheap test first: when two sorted tables are walked together, the current row is often
    // the one wanted and no search is needed.
    if (!IsEmpty() && GetQTranID() == TranID)
        return true;
    return Locate(u"TranID", Variant(TranID), loCaseInsensitive);
}

WideString TOrvTransTable::GetQTranID() { return Field(u"TranID")->AsString(); }
void TOrvTransTable::SetQTranID(const WideString& Value) { Field(u"TranID")->SetAsString(Value); }
WideString TOrvTransTable::GetQTranType() { return Field(u"TranType")->AsString(); }
void TOrvTransTable::SetQTranType(const WideString& Value) { Field(u"TranType")->SetAsString(Value); }
bool TOrvTransTable::IsResourceString() { return GetQTranType() == TranTypeResourceString; }

Word TOrvTransTable::GetQStringTableID()
{
    if (!IsResourceString())
        throw EOrvInternalError(u"Can not get StringTableID if not a string resource.");
    return static_cast<Word>(Field(u"StringTableIDOrPDfmProp")->AsInteger());
}

void TOrvTransTable::SetQStringTableID(Word Value)
{
    if (!IsResourceString())
        throw EOrvInternalError(u"Can not set StringTableID if not a string resource.");
    Field(u"StringTableIDOrPDfmProp")->SetAsInteger(Value);
}

// A form-property row refers to its parsed property by its place in the list
// of parsed properties: the field holds 32 bits, an address may not fit.
TDfmProperty* TOrvTransTable::GetQDfmProp()
{
    // An empty type must be ruled out separately, as IsResourceString is false for it and the row
    // would pass for a form property.
    if (GetQTranType().empty())
        throw EOrvInternalError(u"Can not get PDfmProp for an undefined type.");
    if (IsResourceString())
        throw EOrvInternalError(u"Can not get PDfmProp for a string resource.");
    const Integer index = Field(u"StringTableIDOrPDfmProp")->AsInteger();
    if (index < 0 || static_cast<size_t>(index) >= FProperties.size())
        throw EOrvInternalError(u"Internal Error: The row " + GetQTranID() + u" has no parsed property.");
    return FProperties[static_cast<size_t>(index)];
}

void TOrvTransTable::SetQDfmProp(TDfmProperty* Value)
{
    if (GetQTranType().empty())
        throw EOrvInternalError(u"Can not set PDfmProp for an undefined type.");
    if (IsResourceString())
        throw EOrvInternalError(u"Can not set PDfmProp for a string resource.");
    // Searches the list for the pointer and stores its position, so GetQDfmProp returns the same
    // property; a pointer from another table is refused.
    const auto found = std::find(FProperties.begin(), FProperties.end(), Value);
    if (found == FProperties.end())
        throw EOrvInternalError(u"Internal Error: The property is not one of this table's.");
    Field(u"StringTableIDOrPDfmProp")->SetAsInteger(static_cast<Integer>(found - FProperties.begin()));
}

WideString TOrvTransTable::GetQRefValue() { return Field(u"RefValue")->AsString(); }
void TOrvTransTable::SetQRefValue(const WideString& Value) { Field(u"RefValue")->SetAsString(Value); }
WideString TOrvTransTable::GetQTranValue() { return Field(u"TranValue")->AsString(); }
void TOrvTransTable::SetQTranValue(const WideString& Value) { Field(u"TranValue")->SetAsString(Value); }
WideString TOrvTransTable::GetQComment() { return Field(u"Comment")->AsString(); }
void TOrvTransTable::SetQComment(const WideString& Value) { Field(u"Comment")->SetAsString(Value); }
// A null flag counts as not translated.
bool TOrvTransTable::GetQTranslated() { return !Field(u"Translated")->IsNull() && Field(u"Translated")->AsBoolean(); }
void TOrvTransTable::SetQTranslated(bool Value) { Field(u"Translated")->SetAsBoolean(Value); }

namespace {
ORV_RESOURCESTRING(OrvVynTable, SImportingReferenceValues, "Importing Reference Values");
} // namespace

void TOrvTransTable::ImportReferenceValues(TOrvTransTable* Source)
{
    const std::unique_ptr<TOrvFlashForm> flash(FlashMessage(WideLoadResString(&SImportingReferenceValues)));
    // Each Post below marks the table modified although only reference texts change, so the old
    // value is kept and put back at the end.
    const bool modified = FModified;
    // A new reference may not fit the translation already in the row; with the check on, Post
    // could throw in the middle of the walk.
    FSuspendFormatCheck = true;
    try {
        const TTableWalk walk(this);
        Source->DisableControls();
        Source->First();
        for (First(); !Eof(); Next()) {
            // Rows without a match in Source keep the reference they had.
            if (Source->FindTranID(GetQTranID())) {
                Edit();
                SetQRefValue(Source->IsResourceString() ? GetCanonicalFormatStr(Source->GetQTranValue())
                                                        : Source->GetQTranValue());
                Post();
            }
            // Moves Source along with this table. With equal TranIDs in both, FindTranID then
            // succeeds on its first comparison; after a gap it falls back to searching.
            Source->Next();
        }
    } catch (...) {
        // The walk object is already gone here, so this table has its position and controls back;
        // what remains is Source and the two flags.
        Source->EnableControls();
        FSuspendFormatCheck = false;
        FModified = modified;
        throw;
    }
    Source->EnableControls();
    FSuspendFormatCheck = false;
    FModified = modified;
}

void TOrvTransTable::ImportTranslation(TOrvTransTable* Source, bool MarkTranslated)
{
    const TTableWalk walk(this);
    Source->First();
    for (First(); !Eof(); Next()) {
        if (Source->FindTranID(GetQTranID())) {
            if (Source->GetQTranslated()) {
                Edit();
                // The format check stays on during this import, so a text that clashes with a
                // reference already in the row makes Post throw.
                SetQTranValue(Source->IsResourceString() ? GetCanonicalFormatStr(Source->GetQTranValue())
                                                         : Source->GetQTranValue());
                SetQComment(Source->GetQComment());
                if (MarkTranslated)
                    SetQTranslated(true);
                Post();
            } else if (Source->IsResourceString()) {
                const WideString canonical = GetCanonicalFormatStr(Source->GetQTranValue());
                // Posts only a real difference, so equal texts do not mark the table modified.
                if (GetQTranValue() != canonical) {
                    Edit();
                    SetQTranValue(canonical);
                    Post();
                }
            }
        }
        Source->Next();
    }
}

void TOrvTransTable::Save(bool MarkChangedAsTranslated)
{
    if (FIsExe)
        throw EOrvInternalError(WideFormat(u"You can not save changes directly to the application exe (%s).", {FFileName}));
    // Flags and comments are not part of the parsed data, so they are collected from the rows as
    // "TranID=value" lines, the form AddRow reads back.
    TOrvStringList translatedLines, commentLines;
    {
        const TTableWalk walk(this);
        for (First(); !Eof(); Next()) {
            // With reference "Save", the text "Sichern" gets the flag and the text "Save" does
            // not. Rows without a reference are left alone, as nothing shows whether they changed.
            if (MarkChangedAsTranslated && !GetQRefValue().empty() && GetQRefValue() != GetQTranValue() &&
                !GetQTranslated()) {
                Edit();
                SetQTranslated(true);
                Post();
            }
            if (GetQTranslated())
                translatedLines.Add(GetQTranID() + u"=TRUE");
            if (!GetQComment().empty())
                commentLines.Add(GetQTranID() + u"=" + GetQComment());
        }
    }
    TResourceUpdateScope update(FFileName, false);
    UpdateResourceFromDfmObjects(update.Handle(), FForms);
    UpdateResourceFromStringTable(update.Handle(), FStringTables);
    SaveRcText(update.Handle(), WideString(OrvVynCommentsResName), ListTextOrDot(commentLines));
    SaveRcText(update.Handle(), WideString(OrvVynTranslatedResName), ListTextOrDot(translatedLines));
    update.Commit();
    // Reached only after the commit, so a save that throws leaves the table marked as modified.
    FModified = false;
}
