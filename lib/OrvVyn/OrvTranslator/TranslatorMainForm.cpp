/*
 * Edits the translation of a program's texts: a grid and edit fields show the rows of one
 * FTransTable through one data source. SetCoreAppName chooses the program and leads to
 * SetCurrentLangID, which opens the language's module and in turn calls SetRefLangID for the
 * reference texts. Commands that would replace the table's contents call PromptForSaveIfNeeded
 * first, and its EAbort on Cancel stops them before they change anything. The find and replace
 * windows are made on first use and call back into Find and FindReplace. The program and both
 * languages are kept in the registry between runs.
 */
#include "TranslatorMainForm.h"

#include "ClassRegistry.h"
#include "DBLinks.h"
#include "FontDialogs.h"
#include "IntegerText.h"
#include "OrvDialogs.h"
#include "OrvMsgDialogs.h"
#include "OrvQVSetupFolders.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvFormatStrUtils.h"
#include "OrvTranslatorLangs.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynUtils.h"
#include "OrvWideFormat.h"
#include "OrvWindows.h"
#include "Resources.h"
#include "TranslationFiles.h"

#include <memory>

namespace {
ORV_RESOURCESTRING(TranslatorMainForm, SShowAllItems, "Show All Items");
ORV_RESOURCESTRING(TranslatorMainForm, SShowTranslatedItems, "Show Translated Items");
ORV_RESOURCESTRING(TranslatorMainForm, SShowUntranslatedItems, "Show Untranslated Items");
ORV_RESOURCESTRING(TranslatorMainForm, SShowUntranslatedCaptions, "Show Untranslated Captions");
ORV_RESOURCESTRING(TranslatorMainForm, SSaveChanges, "Do you want to save the changes you made?");
ORV_RESOURCESTRING(TranslatorMainForm, SCanNotBeTranslated, "This application can not be translated.");
ORV_RESOURCESTRING(TranslatorMainForm, SSpecifySourceApplication, "Specify Source Application");
ORV_RESOURCESTRING(TranslatorMainForm, SOpenLanguage, "Open");
ORV_RESOURCESTRING(TranslatorMainForm, SNotFound, "Couln't find: %s");
ORV_RESOURCESTRING(TranslatorMainForm, SReplaced, "Replaced %d occurrences.");
ORV_RESOURCESTRING(TranslatorMainForm, SEmptyReplacement, "You can not replace with empty text.");

// The tool bar's pictures by the names its buttons give, and the resources
// they are compiled in as (CMakeLists.txt).
constexpr struct {
    WideStringView Name;
    WideStringView Resource;
} ToolPictures[] = {{u"New", u"TRANSLATOR24_NEW"},     {u"Open", u"TRANSLATOR24_OPEN"},
                    {u"Save", u"TRANSLATOR24_SAVE"},   {u"Cut", u"TRANSLATOR24_CUT"},
                    {u"Copy", u"TRANSLATOR24_COPY"},   {u"Paste", u"TRANSLATOR24_PASTE"},
                    {u"Undo", u"TRANSLATOR24_UNDO"},   {u"Prior", u"TRANSLATOR24_PRIOR"},
                    {u"Next", u"TRANSLATOR24_NEXT"}};

// The fields searched for the find window and for Find Again; a row is a hit as soon as one of
// them matches.
constexpr std::initializer_list<WideStringView> FindDialogFields = {u"TranID", u"TranValue", u"RefValue"};

// Ignores case by comparing both sides in upper case. WholeWord asks for the whole field, not for
// a word inside it: "Open" then matches "Open" but not "Open file". Without WholeWord an empty
// text matches any field, since find returns 0 for it.
bool FieldMatches(const WideString& FieldText, const TFindRequest& Request)
{
    const WideString Field = Request.MatchCase ? FieldText : Orv_WideUpperCase(FieldText);
    const WideString Text = Request.MatchCase ? Request.Text : Orv_WideUpperCase(Request.Text);
    return Request.WholeWord ? Field == Text : Field.find(Text) != WideString::npos;
}

// Makes the classes in the form's resource known before the form is built. The static initializer
// runs the list once, however often the function is called; a control of a new kind in the
// resource needs its registration here.
void RegisterTranslatorMainFormClasses()
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvCommonControlClasses(),
         RegisterOrvMenuClasses(), RegisterOrvActionClasses(), RegisterOrvDBGridClasses(), RegisterOrvDbControlClasses(),
         RegisterOrvButtonClasses(), RegisterOrvStandardActionClasses(), RegisterOrvDataSetActionClasses(),
         RegisterComCtrlClasses(),
         RegisterImageListClasses(),
         RegisterClasses({&TOrvDbGridQV::StaticClassInfo()}), true);
    (void)Registered;
}

// The name the system gives the language.
WideString LanguageName(Word LangID)
{
    return GetLocaleString(MAKELCID(LangID, 0), LOCALE_SLANGUAGE);
}

// Counts by walking the rows, so an active filter decides which ones count. The controls are
// frozen so that they don't follow the walk, and the bookmark brings the position back. The data
// set has to be open.
int CountRows(TDataSet* DataSet)
{
    int Count = 0;
    DataSet->DisableControls();
    const TBookmark Mark = DataSet->IsEmpty() ? TBookmark() : DataSet->Bookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        ++Count;
    if (!Mark.empty() && DataSet->BookmarkValid(Mark))
        DataSet->GotoBookmark(Mark);
    DataSet->EnableControls();
    return Count;
}
} // namespace

TTranslatorMainForm::TTranslatorMainForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    RegisterTranslatorMainFormClasses();
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FTransTable = new TOrvTransTable(this);
    FTransTable->SetOnFilterRecord([this](TDataSet* DataSet, bool& Accept) { TransTableFilterRecord(DataSet, Accept); });
    // A key pressed in the grid, such as Down on the last row, could otherwise append a row to the
    // table. TranGridKeyDown and TranGridKeyUp keep the flag, and Abort stops the insertion by
    // raising EAbort.
    FTransTable->BeforeInsert = [this](TDataSet*) {
        if (FGridKeyDown)
            Abort();
    };
    FDataSource = new TDataSource(this);
    FDataSource->SetDataSet(FTransTable);
    TranGrid->SetDataSource(FDataSource);
    DataSetPriorAction->SetDataSource(FDataSource);
    DataSetNextAction->SetDataSource(FDataSource);
    LoadToolPictures();
    // The ID, the type and the reference text identify a row and are shown read-only; only the
    // comment and the translation can be typed over here.
    const struct {
        TOrvDBEdit* Edit;
        const char16_t* Field;
        bool ReadOnly;
    } Edits[] = {{TranIDEdit, u"TranID", true},
                 {TranTypeEdit, u"TranType", true},
                 {CommentEdit, u"Comment", false},
                 {RefValueEdit, u"RefValue", true},
                 {TranValueEdit, u"TranValue", false}};
    for (const auto& Each : Edits) {
        Each.Edit->SetDataSource(FDataSource);
        Each.Edit->SetDataField(Each.Field);
        Each.Edit->SetDBReadOnly(Each.ReadOnly);
    }
    CommentEdit->SetColor(clInfoBk);
    TranslatedCheckBox->SetDataSource(FDataSource);
    TranslatedCheckBox->SetDataField(u"Translated");
    TOrvStrings* TranslatedPicks = TranGrid->Columns()->Items(4)->PickList();
    TranslatedPicks->Add(u"True");
    TranslatedPicks->Add(u"False");

    // The order has to match the gf constants, because TransTableFilterRecord compares the box's
    // ItemIndex with them.
    for (PResStringRec Text : {&SShowAllItems, &SShowTranslatedItems, &SShowUntranslatedItems, &SShowUntranslatedCaptions})
        GridFilterBox->Items()->Add(WideLoadResString(Text));
    // An entry must be selected before a table is opened with its filter on, since the filter
    // handler throws for an index it doesn't know.
    GridFilterBox->SetItemIndex(gfAll);
    // Reading the settings comes first, as SetCoreAppName opens the remembered program with the
    // remembered languages. It stands last because it needs the table, the data source and the
    // filter box ready.
    ReadSettings();
    SetCoreAppName(FCoreAppName);
}

TTranslatorMainForm::~TTranslatorMainForm()
{
    // An exception that left the destructor would end the program, so a failed write is swallowed
    // here.
    try {
        WriteSettings();
    } catch (const Exception&) {
        // A registry that cannot be written costs the remembered choices only.
    }
}

// Ties the names of controls and handlers to the members of this class. A control or handler that
// is renamed or added has to be changed here as well as in the class.
const TClassInfo& TTranslatorMainForm::StaticClassInfo()
{
    using F = TTranslatorMainForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TTranslatorMainForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ToolBar1", &F::ToolBar1)
            .Field(u"ToolImages", &F::ToolImages)
            .Field(u"Langs", &F::Langs)
            .Field(u"GridFilterBox", &F::GridFilterBox)
            .Field(u"ToolPanel", &F::ToolPanel)
            .Field(u"IDLbl", &F::IDLbl)
            .Field(u"TypeLbl", &F::TypeLbl)
            .Field(u"CommentLbl", &F::CommentLbl)
            .Field(u"RefLngLbl", &F::RefLngLbl)
            .Field(u"TranValueLbl", &F::TranValueLbl)
            .Field(u"TranIDEdit", &F::TranIDEdit)
            .Field(u"TranTypeEdit", &F::TranTypeEdit)
            .Field(u"CommentEdit", &F::CommentEdit)
            .Field(u"RefValueEdit", &F::RefValueEdit)
            .Field(u"TranValueEdit", &F::TranValueEdit)
            .Field(u"TranslatedCheckBox", &F::TranslatedCheckBox)
            .Field(u"TranGrid", &F::TranGrid)
            .Field(u"StatusBar1", &F::StatusBar1)
            .Field(u"ActionList1", &F::ActionList1)
            .Field(u"FileNewAction", &F::FileNewAction)
            .Field(u"FileOpenAction", &F::FileOpenAction)
            .Field(u"FileCloseAction", &F::FileCloseAction)
            .Field(u"FileSaveAction", &F::FileSaveAction)
            .Field(u"FileSaveXRCAction", &F::FileSaveXRCAction)
            .Field(u"FileImportAction", &F::FileImportAction)
            .Field(u"FileImportTextAction", &F::FileImportTextAction)
            .Field(u"FileImportLanguageAction", &F::FileImportLanguageAction)
            .Field(u"FileCheckResourceStrings", &F::FileCheckResourceStrings)
            .Field(u"FileExitAction", &F::FileExitAction)
            .Field(u"FindAction", &F::FindAction)
            .Field(u"FindAgainAction", &F::FindAgainAction)
            .Field(u"ReplaceAction", &F::ReplaceAction)
            .Field(u"OptionsSetCurrentLanguage", &F::OptionsSetCurrentLanguage)
            .Field(u"OptionsSetReferenceLanguage", &F::OptionsSetReferenceLanguage)
            .Field(u"OptionsSetFont", &F::OptionsSetFont)
            .Field(u"EditCutAction", &F::EditCutAction)
            .Field(u"EditCopyAction", &F::EditCopyAction)
            .Field(u"EditPasteAction", &F::EditPasteAction)
            .Field(u"EditUndoAction", &F::EditUndoAction)
            .Field(u"EditSelectAllAction", &F::EditSelectAllAction)
            .Field(u"DataSetPriorAction", &F::DataSetPriorAction)
            .Field(u"DataSetNextAction", &F::DataSetNextAction)
            .Field(u"MainMenu1", &F::MainMenu1)
            .Method(u"FormCloseQuery", &F::FormCloseQuery)
            .Method(u"TranGridKeyDown", &F::TranGridKeyDown)
            .Method(u"TranGridKeyUp", &F::TranGridKeyUp)
            .Method(u"LangsChange", &F::LangsChange)
            .Method(u"GridFilterBoxChange", &F::GridFilterBoxChange)
            .Method(u"CoreAppChosenUpdate", &F::CoreAppChosenUpdate)
            .Method(u"FileSaveActionUpdate", &F::FileSaveActionUpdate)
            .Method(u"FileNewActionExecute", &F::FileNewActionExecute)
            .Method(u"FileOpenActionExecute", &F::FileOpenActionExecute)
            .Method(u"FileCloseActionExecute", &F::FileCloseActionExecute)
            .Method(u"FileSaveActionExecute", &F::FileSaveActionExecute)
            .Method(u"FileSaveXRCActionExecute", &F::FileSaveXRCActionExecute)
            .Method(u"FileImportActionExecute", &F::FileImportActionExecute)
            .Method(u"FileImportTextActionExecute", &F::FileImportTextActionExecute)
            .Method(u"FileImportLanguageActionExecute", &F::FileImportLanguageActionExecute)
            .Method(u"FileCheckResourceStringsExecute", &F::FileCheckResourceStringsExecute)
            .Method(u"FileExitActionExecute", &F::FileExitActionExecute)
            .Method(u"FindActionExecute", &F::FindActionExecute)
            .Method(u"FindAgainActionExecute", &F::FindAgainActionExecute)
            .Method(u"ReplaceActionExecute", &F::ReplaceActionExecute)
            .Method(u"OptionsSetCurrentLanguageExecute", &F::OptionsSetCurrentLanguageExecute)
            .Method(u"OptionsSetReferenceLanguageExecute", &F::OptionsSetReferenceLanguageExecute)
            .Method(u"OptionsSetFontExecute", &F::OptionsSetFontExecute)
            .Build();
    return Info;
}

void TTranslatorMainForm::LoadToolPictures()
{
    for (const auto& Each : ToolPictures) {
        TBitmap Picture;
        Picture.LoadFromResourceName(HInstance, WideString(Each.Resource));
        ToolImages->AddScaled(&Picture, WideString(Each.Name));
    }
}

// Without the key the members keep the values they already have, as on a first run.
void TTranslatorMainForm::ReadSettings()
{
    TOrvRegistry Registry;
    Registry.SetRootKey(HKEY_CURRENT_USER);
    if (!Registry.OpenKeyReadOnly(WideString(TranslatorRegistryKey)))
        return;
    FCoreAppName = Registry.ReadString(u"CoreAppName");
    // The registry holds a full integer, while a language ID has 16 bits; the cast keeps the low
    // 16, so 0x0407 comes back unchanged.
    FRefLang = static_cast<Word>(Registry.ReadInteger(u"RefLang"));
    FCurrentLang = static_cast<Word>(Registry.ReadInteger(u"CurrentLang"));
}

// Writes the same three values under the names that ReadSettings reads, so the two must change
// together. If the key can't be opened, nothing is written and no error is raised.
void TTranslatorMainForm::WriteSettings()
{
    TOrvRegistry Registry;
    Registry.SetRootKey(HKEY_CURRENT_USER);
    if (!Registry.OpenKey(WideString(TranslatorRegistryKey), true))
        return;
    Registry.WriteString(u"CoreAppName", FCoreAppName);
    Registry.WriteInteger(u"RefLang", FRefLang);
    Registry.WriteInteger(u"CurrentLang", FCurrentLang);
}

// Refills the language box for the current program. Each item's object carries a language ID,
// which LangIDOfObject reads back. The program's own index is an output the call demands and isn't
// needed here.
void TTranslatorMainForm::FillLangs()
{
    int ProgramIndex = -1;
    if (FCoreAppName.empty())
        Langs->Items()->Clear();
    else
        GetOptionalLanguages(FCoreAppName, Langs->Items(), ProgramIndex);
}

// Switches to another program, or closes the current one when Name is empty. A name that is no
// existing executable is ignored and the current program stays. The box is filled before
// SetCurrentLangID, which selects the language in it.
void TTranslatorMainForm::SetCoreAppName(const WideString& Name)
{
    if (!Name.empty() && !(WideFileExists(Name) && FileIsExecutable(Name)))
        return;
    FCoreAppName = Name;
    FillLangs();
    SetCurrentLangID(FCurrentLang);
}

// Returns LangID if the program offers it, and otherwise the language at ProgramIndex. With 0x0409
// and 0x0407 on offer and ProgramIndex 0, a request for 0x0407 is kept, while 0x0410 becomes
// 0x0409. Callers must therefore store the result, not what they asked for. Without an existing
// program there is nothing to compare with, and LangID comes back as it is.
Word TTranslatorMainForm::CheckLangID(Word LangID)
{
    WarnForIncompatibleCodePage(LangID);
    if (!WideFileExists(FCoreAppName))
        return LangID;
    TOrvStringList Available;
    int ProgramIndex = -1;
    GetOptionalLanguages(FCoreAppName, &Available, ProgramIndex);
    for (int Index = 0; Index < Available.Count(); ++Index)
        if (LangIDOfObject(Available.Objects(Index)) == LangID)
            return LangID;
    if (ProgramIndex < 0) {
        // Closes the program before throwing, so the window isn't left half open. This calls
        // CheckLangID again through SetCurrentLangID, but the empty name then ends that call at
        // the file test above.
        SetCoreAppName(WideString());
        throw EOrvGeneralError(WideLoadResString(&SCanNotBeTranslated));
    }
    return LangIDOfObject(Available.Objects(ProgramIndex));
}

// Opens the module of the language for editing, or puts the window into its empty state when there
// is no program file. The panel, the grid and the filter box are shown only after the table has
// been loaded, so an exception on the way leaves them as they were.
void TTranslatorMainForm::SetCurrentLangID(Word LangID)
{
    const THourGlass HourGlass;
    FCurrentLang = CheckLangID(LangID);
    if (!WideFileExists(FCoreAppName)) {
        SetCaption(Application()->Title());
        FTransTable->Close();
        ToolPanel->SetVisible(false);
        TranGrid->SetVisible(false);
        GridFilterBox->SetEnabled(false);
        return;
    }
    // FCurrentLang is already set, so LangsChange would return at once if selecting the item were
    // to call it.
    for (int Index = 0; Index < Langs->Items()->Count(); ++Index)
        if (LangIDOfObject(Langs->Items()->Objects(Index)) == FCurrentLang)
            Langs->SetItemIndex(Index);
    const WideString Module = GetModuleFileNameForLangID(FCoreAppName, FCurrentLang);
    const WideString Name = LanguageName(FCurrentLang);
    TranValueLbl->SetCaption(Name);
    TranGrid->Columns()->Items(2)->Title()->SetCaption(Name);
    // A module whose version GUID differs from the program's is brought up to date first, keeping
    // its translations; this has to be done before Init opens it.
    if (!VynGuidVersionsAreEqual(FCoreAppName, Module))
        UpdateResourceDLL_PreserveTranslation(FCoreAppName, Module);
    FTransTable->Init(FCoreAppName, Module);
    RefreshFilter();
    // Comes after Init, because reference values are imported into an open table only.
    SetRefLangID(FRefLang);
    ToolPanel->SetVisible(true);
    TranGrid->SetVisible(true);
    GridFilterBox->SetEnabled(true);
    SetCaption(WideFormat(u"%s [ %s ] %s", {Application()->Title(), WideExtractFileName(Module), Name}));
}

// Loads the reference language's module into a temporary table and copies its values into the
// matching column of the edited one. With no table open, only the language and the captions
// change.
void TTranslatorMainForm::SetRefLangID(Word LangID)
{
    const THourGlass HourGlass;
    FRefLang = CheckLangID(LangID);
    if (FTransTable->Active()) {
        TOrvTransTable Reference(nullptr);
        Reference.Init(FCoreAppName, GetModuleFileNameForLangID(FCoreAppName, FRefLang));
        FTransTable->ImportReferenceValues(&Reference);
    }
    RefLngLbl->SetCaption(LanguageName(FRefLang));
    TranGrid->Columns()->Items(1)->Title()->SetCaption(LanguageName(FRefLang));
}

// Decides for the row FTransTable stands on while it filters, so the accessors can be asked
// directly. The last choice keeps untranslated rows of type Caption, ignoring the case of the
// type.
void TTranslatorMainForm::TransTableFilterRecord(TDataSet*, bool& Accept)
{
    switch (GridFilterBox->ItemIndex()) {
    case gfAll:
        Accept = true;
        break;
    case gfTranslated:
        Accept = FTransTable->GetQTranslated();
        break;
    case gfUntranslated:
        Accept = !FTransTable->GetQTranslated();
        break;
    case gfUntranslatedCaptions:
        Accept = !FTransTable->GetQTranslated() && WideSameText(FTransTable->GetQTranType(), u"Caption");
        break;
    default:
        throw EOrvInternalError(u"Unknown grid filter.");
    }
}

// Switching the filter off and on makes the table judge its rows again by the entry now chosen in
// the box. The status bar then shows how many passed, or 0 with no table open.
void TTranslatorMainForm::RefreshFilter()
{
    const THourGlass HourGlass;
    FTransTable->SetFiltered(false);
    FTransTable->SetFiltered(true);
    StatusBar1->SetSimpleText(IntToStr(FTransTable->Active() ? CountRows(FTransTable) : 0));
}

// Modified alone would miss a row still being edited and not yet posted, so the table's state is
// asked too.
bool TTranslatorMainForm::SaveNeeded()
{
    return FTransTable->Active() &&
           (FTransTable->Modified() || FTransTable->State() == dsEdit || FTransTable->State() == dsInsert);
}

// Returns if the caller may go on and raises EAbort if it may not. Yes saves, and No gives up the
// pending edit of the current row. Cancel, or any other way of closing the box, ends in Abort.
void TTranslatorMainForm::PromptForSaveIfNeeded()
{
    if (!SaveNeeded())
        return;
    switch (WideMessageDlg(WideLoadResString(&SSaveChanges), mtWarning, mbYesNoCancel, 0)) {
    case mrYes:
        FileSaveActionExecute(this);
        break;
    case mrNo:
        FTransTable->Cancel();
        break;
    default:
        Abort();
    }
}

// Turns a cancelled prompt into a refusal to close. Only EAbort is caught, so a failure to save
// still reaches the caller as an error.
void TTranslatorMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    try {
        PromptForSaveIfNeeded();
    } catch (const EAbort&) {
        CanClose = false;
    }
}

void TTranslatorMainForm::TranGridKeyDown(TObject*, Word&, TShiftState)
{
    FGridKeyDown = true;
}

void TTranslatorMainForm::TranGridKeyUp(TObject*, Word&, TShiftState)
{
    FGridKeyDown = false;
}

// Handles a choice in the language box. An empty selection or the language already open needs no
// work, and returning early avoids reloading the table and asking about changes.
void TTranslatorMainForm::LangsChange(TObject*)
{
    const int Index = Langs->ItemIndex();
    if (Index < 0)
        return;
    const Word LangID = LangIDOfObject(Langs->Items()->Objects(Index));
    if (LangID == FCurrentLang)
        return;
    // Unsaved work is never dropped by a switch; Cancel keeps the language.
    try {
        PromptForSaveIfNeeded();
    } catch (const EAbort&) {
        // The box already shows the new choice while the old language is still open, so its entry
        // is selected again before EAbort goes on.
        for (int Each = 0; Each < Langs->Items()->Count(); ++Each)
            if (LangIDOfObject(Langs->Items()->Objects(Each)) == FCurrentLang)
                Langs->SetItemIndex(Each);
        throw;
    }
    SetCurrentLangID(LangID);
}

void TTranslatorMainForm::GridFilterBoxChange(TObject*)
{
    RefreshFilter();
}

void TTranslatorMainForm::CoreAppChosenUpdate(TObject* Sender)
{
    // The cast is unchecked, so this handler may be assigned to actions only.
    static_cast<TOrvAction*>(Sender)->SetEnabled(!FCoreAppName.empty());
}

void TTranslatorMainForm::FileSaveActionUpdate(TObject*)
{
    FileSaveAction->SetEnabled(SaveNeeded());
}

// Asks for the language before asking about changes, so backing out of the choice raises no second
// question. Once the module exists, FillLangs has to run again, or SetCurrentLangID would find no
// entry to select in the box.
void TTranslatorMainForm::FileNewActionExecute(TObject*)
{
    Word LangID = 0;
    if (!SelectNewLanguage(LangID))
        return;
    PromptForSaveIfNeeded();
    WideString Module;
    CreateResourceDll(FCoreAppName, LangID, Module);
    FillLangs();
    SetCurrentLangID(LangID);
}

void TTranslatorMainForm::FileOpenActionExecute(TObject*)
{
    WideString FileName;
    if (!WidePromptForFileName(FileName, u"All Files (*)|*", WideString(), WideLoadResString(&SSpecifySourceApplication),
                               WideExtractFilePath(GetExeFileName()), false))
        return;
    // Asked only after a file has been chosen; a cancelled file dialog leaves the edited row
    // alone.
    PromptForSaveIfNeeded();
    SetCoreAppName(FileName);
}

void TTranslatorMainForm::FileCloseActionExecute(TObject*)
{
    PromptForSaveIfNeeded();
    SetCoreAppName(WideString());
}

void TTranslatorMainForm::FileSaveActionExecute(TObject*)
{
    // A row still being edited must be posted first, so that its changes are in the table when
    // Save writes it.
    if (FTransTable->State() == dsEdit || FTransTable->State() == dsInsert)
        FTransTable->Post();
    FTransTable->Save(true);
}

// Takes over translations from another module, which is opened in a temporary table beside the
// current one. Changes are settled first, and the table must be open, or an internal error is
// raised.
void TTranslatorMainForm::ImportTranslation(const WideString& FileName)
{
    PromptForSaveIfNeeded();
    if (!FTransTable->Active())
        throw EOrvInternalError(u"Internal Error: TransTable not active.");
    TOrvTransTable Source(nullptr);
    Source.Init(FCoreAppName, FileName);
    FTransTable->ImportTranslation(&Source, false);
}

// Compares the format strings of each row's reference and translation. The walk covers the rows
// that pass the current filter and moves the table's position, so an exception from the comparison
// leaves the table on the row concerned.
void TTranslatorMainForm::CheckResourceStrings()
{
    for (FTransTable->First(); !FTransTable->Eof(); FTransTable->Next())
        CompareFormatStrings(FTransTable->GetQRefValue(), FTransTable->GetQTranValue());
}

void TTranslatorMainForm::FileSaveXRCActionExecute(TObject*)
{
    // Proposes the program's own name with another extension, in its folder: App.exe gives
    // App.xrc.
    WideString FileName = WideChangeFileExt(FCoreAppName, u".xrc");
    if (WidePromptForFileName(FileName, u"XRC File (*.xrc)|*.xrc", u"xrc", FileSaveXRCAction->Caption(),
                              WideExtractFilePath(FCoreAppName), true))
        SaveCommentFile(FTransTable, FileName);
}

void TTranslatorMainForm::FileImportActionExecute(TObject*)
{
    WideString FileName;
    if (WidePromptForFileName(FileName, WideString(), WideString(), FileImportAction->Caption(), WideString(), false))
        ImportTranslation(FileName);
}

void TTranslatorMainForm::FileImportTextActionExecute(TObject*)
{
    WideString FileName;
    if (!WidePromptForFileName(FileName, WideString(), WideString(), FileImportTextAction->Caption(),
                               WideExtractFilePath(GetExeFileName()), false))
        return;
    // Pending changes are settled before the import, which edits and posts rows in this same
    // table.
    PromptForSaveIfNeeded();
    ImportTextTranslation(FTransTable, FileName);
}

void TTranslatorMainForm::FileImportLanguageActionExecute(TObject*)
{
    Word LangID = 0;
    if (SelectOptionalLanguage(FileImportAction->Caption(), FCoreAppName, LangID))
        ImportTranslation(GetModuleFileNameForLangID(FCoreAppName, LangID));
}

void TTranslatorMainForm::FileCheckResourceStringsExecute(TObject*)
{
    CheckResourceStrings();
}

void TTranslatorMainForm::FileExitActionExecute(TObject*)
{
    // The question about unsaved changes belongs to FormCloseQuery, so it isn't asked here.
    Close();
}

void TTranslatorMainForm::OptionsSetCurrentLanguageExecute(TObject*)
{
    Word LangID = 0;
    if (!SelectOptionalLanguage(WideLoadResString(&SOpenLanguage), FCoreAppName, LangID))
        return;
    PromptForSaveIfNeeded();
    SetCurrentLangID(LangID);
}

void TTranslatorMainForm::OptionsSetReferenceLanguageExecute(TObject*)
{
    Word LangID = 0;
    // Choosing the same language again would only repeat the import. There is no save prompt,
    // because the module being edited stays open.
    if (SelectOptionalLanguage(OptionsSetReferenceLanguage->Caption(), FCoreAppName, LangID) && LangID != FRefLang)
        SetRefLangID(LangID);
}

void TTranslatorMainForm::OptionsSetFontExecute(TObject*)
{
    // The dialog works on a copy, so cancelling it leaves the form's font untouched.
    TFont Chosen;
    Chosen.Assign(Font());
    if (ExecuteFontDialog(Chosen))
        Font()->Assign(&Chosen);
}

// Searches from the row after the current one, or before it when going up, so repeating the search
// moves on to the next hit. It doesn't wrap round: from row 3 of 5, a downward search tests rows 4
// and 5 and then gives up. A hit leaves the table on its row and returns true; otherwise the
// position comes back and a message says so.
bool TTranslatorMainForm::Find(const TFindRequest& Request, std::initializer_list<WideStringView> Fields)
{
    if (!FTransTable->Active() || FTransTable->IsEmpty())
        return false;
    FTransTable->DisableControls();
    const TBookmark Mark = FTransTable->Bookmark();
    bool Found = false;
    try {
        for (Request.Down ? FTransTable->Next() : FTransTable->Prior();
             !(Request.Down ? FTransTable->Eof() : FTransTable->Bof()) && !Found;) {
            for (WideStringView Field : Fields)
                Found = Found || FieldMatches(FTransTable->FieldByName(Field)->AsString(), Request);
            // Moving on happens here and not in the loop's header, so that a hit isn't stepped
            // past.
            if (!Found)
                Request.Down ? FTransTable->Next() : FTransTable->Prior();
        }
        if (!Found)
            FTransTable->GotoBookmark(Mark);
    } catch (...) {
        FTransTable->EnableControls();
        throw;
    }
    // The controls are released before the message, so the grid isn't frozen while the box is
    // open.
    FTransTable->EnableControls();
    if (!Found)
        WideShowMessage(WideFormat(WideLoadResString(&SNotFound), {Request.Text}));
    return Found;
}

// Replaces translations that equal FindText exactly, case included; part of a value is not
// replaced. A single replacement starts with the current row itself and stops at the first match,
// while ReplaceAll starts at the top. Either way the walk sees only rows that pass the filter. An
// empty replacement is refused before any row is touched.
void TTranslatorMainForm::FindReplace(const WideString& FindText, const WideString& Replacement, bool ReplaceAll)
{
    if (Replacement.empty())
        throw EOrvUserError(WideLoadResString(&SEmptyReplacement));
    if (!FTransTable->Active() || FTransTable->IsEmpty())
        return;
    FTransTable->DisableControls();
    // Starts as the current row and moves to each row replaced. With matches in rows 2, 5 and 9,
    // replacing all ends on row 9 with a count of 3; with no match the table returns to where it
    // was.
    TBookmark Position = FTransTable->Bookmark();
    int Replaced = 0;
    try {
        if (ReplaceAll)
            FTransTable->First();
        for (; !FTransTable->Eof(); FTransTable->Next()) {
            if (FTransTable->GetQTranValue() != FindText)
                continue;
            FTransTable->Edit();
            FTransTable->SetQTranValue(Replacement);
            FTransTable->Post();
            Position = FTransTable->Bookmark();
            ++Replaced;
            if (!ReplaceAll)
                break;
        }
        if (FTransTable->BookmarkValid(Position))
            FTransTable->GotoBookmark(Position);
    } catch (...) {
        FTransTable->EnableControls();
        throw;
    }
    FTransTable->EnableControls();
    // A single replacement that succeeds shows no message, since the table then stands on the
    // changed row.
    if (Replaced == 0)
        WideShowMessage(WideFormat(WideLoadResString(&SNotFound), {FindText}));
    else if (ReplaceAll)
        WideShowMessage(WideFormat(WideLoadResString(&SReplaced), {Replaced}));
}

// Creates the window on first use with this form as its owner, so the captured pointer serves as
// long as the window does. The handler refers to the other window through ReplaceForm, which runs
// at the click and not during creation, so the two functions don't call each other endlessly.
TTranslatorFindForm* TTranslatorMainForm::FindForm()
{
    if (!FFindForm) {
        FFindForm = new TTranslatorFindForm(this, false);
        FFindForm->OnFind = [this](const TFindRequest& Request) {
            // Carries the text over, so that switching to Replace continues with the same search.
            ReplaceForm()->FindEdit->SetText(Request.Text);
            Find(Request, FindDialogFields);
        };
    }
    return FFindForm;
}

// The replace counterpart of FindForm, made in the same way. Its searches look in the reference
// text alone.
TTranslatorFindForm* TTranslatorMainForm::ReplaceForm()
{
    if (!FReplaceForm) {
        FReplaceForm = new TTranslatorFindForm(this, true);
        FReplaceForm->OnFind = [this](const TFindRequest& Request) {
            // Copies the options as well as the text, because Find Again takes its request from
            // the find window.
            FindForm()->SetRequest(Request);
            Find(Request, {u"RefValue"});
        };
        FReplaceForm->OnReplace = [this](const TFindRequest& Request, const WideString& Replacement, bool All) {
            FindReplace(Request.Text, Replacement, All);
        };
    }
    return FReplaceForm;
}

// Hides one window before showing the other, so that at most one of them is open;
// ReplaceActionExecute does the reverse.
void TTranslatorMainForm::FindActionExecute(TObject*)
{
    ReplaceForm()->Hide();
    FindForm()->Show();
}

// Repeats the last search when both windows are hidden and the find window holds a text; otherwise
// it brings up the find window. The pointers are tested directly, because FindForm and ReplaceForm
// would create the windows just to ask whether they are visible.
void TTranslatorMainForm::FindAgainActionExecute(TObject*)
{
    const bool DialogOpen = (FFindForm && FFindForm->Visible()) || (FReplaceForm && FReplaceForm->Visible());
    if (!DialogOpen && FFindForm && !FFindForm->FindEdit->Text().empty())
        Find(FFindForm->Request(), FindDialogFields);
    else
        FindActionExecute(this);
}

void TTranslatorMainForm::ReplaceActionExecute(TObject*)
{
    FindForm()->Hide();
    ReplaceForm()->Show();
}
