/*
 * Edits the list of favourite merge documents in a grid and merges the chosen one. The grid shows
 * ZelData's MergeFavorite table directly, so the file dialog and the merge button act on that
 * table's current row. A picked file only goes into the row under edit; PostPendingEdit stores it
 * before a merge and on closing. Changes in the folder box go straight to the shared connection,
 * whose folder shortens document names and is where the file dialog starts by default.
 */
#include "MergeToWordFavoritesForm.h"

#include "DB.h"
#include "MergeToWord.h"
#include "OrvClasses.h"
#include "OrvDialogs.h"
#include "OrvFileCtrl.h"
#include "OrvQVRegistry.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

ORV_RESOURCESTRING(MergeToWordFavoritesForm, SSelectZelFolder, "Select Zel Folder");
ORV_RESOURCESTRING(MergeToWordFavoritesForm, SWordDocumentFilter, "Word document (*.docx)|*.docx");

namespace {

// The width the grid's vertical scroll bar takes.
constexpr int ScrollBarWidth = 17;

// The file's name without folder and extension.
WideString BareFileName(const WideString& FileName)
{
    // "/docs/Thanks.docx" gives "Thanks".
    return WideChangeFileExt(WideExtractFileName(FileName), WideString());
}

} // namespace

TMergeToWordFavoritesForm::TMergeToWordFavoritesForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static's initialiser runs the registrations once, however many forms are made, and
    // before the form's controls are built below.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvDBGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    ZelFolderEdit->SetText(ZelData->ZelConnection->ZelFolder());
    // Owned by the form, which frees it.
    FSource = new TDataSource(this);
    FSource->SetDataSet(ZelData->MergeFavorite);
    Grid->SetDataSource(FSource);
    Grid->OnEditButtonClick = [this](TObject* Sender) { GridEditButtonClick(Sender); };
    // Fits the columns once at the start; the handler makes no use of its sender.
    GridResize(nullptr);
}

const TClassInfo& TMergeToWordFavoritesForm::StaticClassInfo()
{
    using F = TMergeToWordFavoritesForm;
    // Binds names to members and handlers. A renamed control or handler has to keep matching the
    // names the form's layout uses.
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TMergeToWordFavoritesForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ZelFolderLabel", &F::ZelFolderLabel)
            .Field(u"ZelFolderEdit", &F::ZelFolderEdit)
            .Field(u"BrowseFolderBtn", &F::BrowseFolderBtn)
            .Field(u"Grid", &F::Grid)
            .Field(u"NewRowBtn", &F::NewRowBtn)
            .Field(u"MergeBtn", &F::MergeBtn)
            .Field(u"CloseBtn", &F::CloseBtn)
            .Method(u"ZelFolderEditChange", &F::ZelFolderEditChange)
            .Method(u"BrowseFolderBtnClick", &F::BrowseFolderBtnClick)
            .Method(u"GridResize", &F::GridResize)
            .Method(u"NewRowBtnClick", &F::NewRowBtnClick)
            .Method(u"MergeBtnClick", &F::MergeBtnClick)
            .Method(u"FormClose", &F::FormClose)
            .Build();
    return Info;
}

void TMergeToWordFavoritesForm::ZelFolderEditChange(TObject*)
{
    ZelData->ZelConnection->SetZelFolder(ZelFolderEdit->Text());
}

void TMergeToWordFavoritesForm::BrowseFolderBtnClick(TObject*)
{
    WideString Folder = ZelFolderEdit->Text();
    // Folder goes in as the current choice and comes out as the new one. Cancelling leaves the
    // box, and so the setting, as it was.
    if (WideSelectDirectory(WideLoadResString(&SSelectZelFolder), WideString(), Folder))
        ZelFolderEdit->SetText(Folder);
}

void TMergeToWordFavoritesForm::SetRowDocument(const WideString& FileName)
{
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    // An edit or insert already under way is carried on, so what was typed into the row is kept.
    if (Favorites->State() != dsEdit && Favorites->State() != dsInsert)
        Favorites->Edit();
    Favorites->SetQMergeDocName(AliasZelFolder(FileName, ZelData->ZelConnection->ZelFolder()));
    TField* Description = Favorites->FieldByName(u"Description");
    // Only a blank description is filled in, so picking another file never overwrites the user's
    // own text. Spaces alone count as blank.
    if (Trim(Description->AsString()).empty())
        Description->SetAsString(BareFileName(FileName));
}

void TMergeToWordFavoritesForm::GridEditButtonClick(TObject*)
{
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    TOrvOpenDialog Dialog(nullptr);
    Dialog.SetFilter(WideLoadResString(&SWordDocumentFilter));
    Dialog.SetDefaultExt(u"docx");
    Dialog.SetOptions(Dialog.Options() | OpenOption(ofFileMustExist));
    // The empty table is ruled out first, as it has no row to read. The stored name may start with
    // the folder alias, so the dialog gets the translated path.
    const bool HasDocument = !Favorites->IsEmpty() && !Favorites->GetQMergeDocName().empty();
    Dialog.SetInitialDir(HasDocument ? WideExtractFilePath(Favorites->GetTranslatedDocName())
                                     : ZelData->ZelConnection->ZelFolder());
    if (Dialog.Execute())
        SetRowDocument(Dialog.FileName());
}

void TMergeToWordFavoritesForm::GridResize(TObject*)
{
    if (Grid->Columns()->Count() < 2)
        return;
    // The second column takes what the first leaves: a client width of 600 and a first column of
    // 200 give 600 - 200 - 17 - 20 = 363. In a narrow grid it stops shrinking at 40.
    const int Width =
        Grid->ClientWidth() - Grid->Columns()->Items(0)->Width() - ScrollBarWidth - 20;
    Grid->Columns()->Items(1)->SetWidth(std::max(Width, 40));
}

void TMergeToWordFavoritesForm::NewRowBtnClick(TObject*)
{
    ZelData->MergeFavorite->Append();
    Grid->SetFocus();
}

void TMergeToWordFavoritesForm::MergeBtnClick(TObject*)
{
    // Posted first, so the merge uses the row as it now stands. If the post raises, nothing is
    // exported.
    PostPendingEdit();
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    if (Favorites->IsEmpty())
        return;
    DoContactsWordMerge(Favorites->GetTranslatedDocName(), wdFormLetters, WideString());
}

void TMergeToWordFavoritesForm::PostPendingEdit()
{
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    if (Favorites->State() == dsEdit || Favorites->State() == dsInsert)
        Favorites->Post();
}

void TMergeToWordFavoritesForm::FormClose(TObject*, TCloseAction&)
{
    // Comes before the folder is saved, so a post that raises leaves the registry unwritten.
    PostPendingEdit();
    // The folder is kept now, not only when the program ends.
    TOrvRegistryQV Registry;
    Registry.GotoKey(WideString(ZelDataRegistryKey), true);
    ZelData->ZelConnection->SaveToReg(&Registry);
}
