/*
 * Gathers what a mail merge needs to know: the main document, its type and the contact data file.
 * The constructor fills the lists and UpdateControls keeps colours and enabled states in step with
 * the chosen options, while the change handlers switch an option on as soon as its text is edited.
 * OkBtnClick lets the dialog close only when the chosen options have their names. The answers are
 * then worked out from the controls by DocumentName, DocumentType and DataFileName, so the form
 * has to be alive when they are called. FillFavorites and DocumentName both move the shared
 * favourites table.
 */
#include "MergeToWordForm.h"

#include "DbPropLink.h"
#include "MergeToWord.h"
#include "OrvClasses.h"
#include "OrvDialogs.h"
#include "OrvMsgDialogs.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

ORV_RESOURCESTRING(MergeToWordForm, SFileNameRequired,
                   "You have selected an option that requires a file name.  Enter a name for the file.");
ORV_RESOURCESTRING(MergeToWordForm, SFormLetters, "Form Letters");
ORV_RESOURCESTRING(MergeToWordForm, SMailingLabels, "Mailing Labels");
ORV_RESOURCESTRING(MergeToWordForm, SEnvelopes, "Envelopes");
ORV_RESOURCESTRING(MergeToWordForm, SCatalog, "Catalog");
ORV_RESOURCESTRING(MergeToWordForm, SWordDocumentFilter, "Word document (*.docx)|*.docx");

TMergeToWordForm::TMergeToWordForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression registers the control classes on the first construction only, and ahead
    // of ConstructBaseClassForm, after which the control pointers are used.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FillFavorites();
    LocalizedCheck->SetChecked(ZelData->ZelConnection->GetBoolProp(skMailMergeLocalizedFieldNames));
    // In the order of the word processor's type numbers.
    for (PResStringRec Type : {&SFormLetters, &SMailingLabels, &SEnvelopes, &SCatalog})
        DocTypeBox->Items()->Add(WideLoadResString(Type));
    DocTypeBox->SetItemIndex(wdFormLetters);
    UpdateControls();
}

const TClassInfo& TMergeToWordForm::StaticClassInfo()
{
    using F = TMergeToWordForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TMergeToWordForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"DocumentGroup", &F::DocumentGroup)
                                       .Field(u"NewDocRadio", &F::NewDocRadio)
                                       .Field(u"ExistingDocRadio", &F::ExistingDocRadio)
                                       .Field(u"DocNameBox", &F::DocNameBox)
                                       .Field(u"BrowseDocBtn", &F::BrowseDocBtn)
                                       .Field(u"LocalizedCheck", &F::LocalizedCheck)
                                       .Field(u"DataGroup", &F::DataGroup)
                                       .Field(u"PermanentCheck", &F::PermanentCheck)
                                       .Field(u"ContactDataFileEdit", &F::ContactDataFileEdit)
                                       .Field(u"BrowseDataBtn", &F::BrowseDataBtn)
                                       .Field(u"OptionsGroup", &F::OptionsGroup)
                                       .Field(u"DocTypeLabel", &F::DocTypeLabel)
                                       .Field(u"DocTypeBox", &F::DocTypeBox)
                                       .Field(u"FavoritesBtn", &F::FavoritesBtn)
                                       .Field(u"OkBtn", &F::OkBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"DocNameBoxChange", &F::DocNameBoxChange)
                                       .Method(u"BrowseDocBtnClick", &F::BrowseDocBtnClick)
                                       .Method(u"ContactDataFileEditChange", &F::ContactDataFileEditChange)
                                       .Method(u"BrowseDataBtnClick", &F::BrowseDataBtnClick)
                                       .Method(u"OptionClick", &F::OptionClick)
                                       .Method(u"FavoritesBtnClick", &F::FavoritesBtnClick)
                                       .Method(u"OkBtnClick", &F::OkBtnClick)
                                       .Build();
    return Info;
}

// Rebuilds the drop-down from the favourites table. The box's text and the table's current row are
// saved first and put back afterwards, so a refill after editing the favourites loses neither.
void TMergeToWordForm::FillFavorites()
{
    const WideString Text = DocNameBox->Text();
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    TOrvStrings* Items = DocNameBox->Items();
    Items->Clear();
    // An empty table has no row to ask for an ID; 0 then means there is nothing to go back to.
    const Integer Current = Favorites->IsEmpty() ? 0 : Favorites->GetQID();
    // Keeps controls bound to the table from following the walk. The old row is found again before
    // they are enabled.
    Favorites->DisableControls();
    for (Favorites->First(); !Favorites->Eof(); Favorites->Next())
        Items->Add(Favorites->FieldByName(u"Description")->AsString());
    if (Current != 0)
        Favorites->GotoID(Current);
    Favorites->EnableControls();
    DocNameBox->SetText(Text);
}

// The two text boxes are only coloured, not disabled: typing in a grey one is what selects its
// option. The check box is really disabled, because an existing document carries its own setting
// for localized names.
void TMergeToWordForm::UpdateControls()
{
    const bool Existing = ExistingDocRadio->Checked();
    DocNameBox->SetColor(Existing ? clWindow : clBtnFace);
    LocalizedCheck->SetEnabled(!Existing);
    ContactDataFileEdit->SetColor(PermanentCheck->Checked() ? clWindow : clBtnFace);
}

void TMergeToWordForm::DocNameBoxChange(TObject*)
{
    ExistingDocRadio->SetChecked(true);
    UpdateControls();
}

void TMergeToWordForm::BrowseDocBtnClick(TObject*)
{
    TOrvOpenDialog Dialog(nullptr);
    Dialog.SetFilter(WideLoadResString(&SWordDocumentFilter));
    Dialog.SetDefaultExt(u"docx");
    Dialog.SetOptions(Dialog.Options() | OpenOption(ofFileMustExist));
    if (!Dialog.Execute())
        return;
    DocNameBox->SetText(Dialog.FileName());
    // Called directly, so that picking a file selects the option whether or not SetText raises the
    // change event.
    DocNameBoxChange(nullptr);
}

void TMergeToWordForm::ContactDataFileEditChange(TObject*)
{
    PermanentCheck->SetChecked(true);
    UpdateControls();
}

void TMergeToWordForm::BrowseDataBtnClick(TObject*)
{
    // A save dialog, since the data file is going to be written and need not exist yet.
    TOrvSaveDialog Dialog(nullptr);
    Dialog.SetDefaultExt(u"csv");
    Dialog.SetFileName(ContactDataFileEdit->Text());
    if (!Dialog.Execute())
        return;
    ContactDataFileEdit->SetText(Dialog.FileName());
    ContactDataFileEditChange(nullptr);
}

void TMergeToWordForm::OptionClick(TObject*) { UpdateControls(); }

void TMergeToWordForm::FavoritesBtnClick(TObject*)
{
    ShowMergeFavoritesForm();
    // The editor may have added or renamed favourites.
    FillFavorites();
}

void TMergeToWordForm::OkBtnClick(TObject*)
{
    // A name counts only for an option that is switched on, and blanks alone count as no name.
    if ((ExistingDocRadio->Checked() && Trim(DocNameBox->Text()).empty()) ||
        (PermanentCheck->Checked() && Trim(ContactDataFileEdit->Text()).empty())) {
        WideShowMessage(WideLoadResString(&SFileNameRequired));
        return;
    }
    // With an existing document the check box is disabled and says nothing about the user's wish,
    // so the stored setting stays.
    if (NewDocRadio->Checked())
        ZelData->ZelConnection->SetBoolProp(skMailMergeLocalizedFieldNames, LocalizedCheck->Checked());
    SetModalResult(mrOk);
}

WideString TMergeToWordForm::DocumentName()
{
    if (!ExistingDocRadio->Checked())
        return {};
    const WideString Text = DocNameBox->Text();
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    for (Favorites->First(); !Favorites->Eof(); Favorites->Next())
        if (Favorites->FieldByName(u"Description")->AsString() == Text)
            return Favorites->GetTranslatedDocName();
    return Text;
}

TMergeDocumentType TMergeToWordForm::DocumentType()
{
    const int Index = DocTypeBox->ItemIndex();
    // The list index is the type number, so index 1, "Mailing Labels", becomes wdMailingLabels. An
    // index outside the list, such as -1 for no selection, gives form letters.
    return Index >= wdFormLetters && Index <= wdCatalog ? static_cast<TMergeDocumentType>(Index) : wdFormLetters;
}

WideString TMergeToWordForm::DataFileName() { return PermanentCheck->Checked() ? ContactDataFileEdit->Text() : WideString(); }
