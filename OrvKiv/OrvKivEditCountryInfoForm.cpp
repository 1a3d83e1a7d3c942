/*
 * Edits the rows of a country table through data-bound controls. Prepare connects the controls to
 * the table by one data source, whose change event drives the rest: a new row reselects the list
 * entry and moves the shipped copy to the same country, while a changed field just refreshes the
 * buttons. The three formats are addressed by an index from 0 to 2 that the buttons, memos,
 * captions and field names share. Edits stay pending in the table until OK or the closing question
 * posts them. EditCountryInfo wraps the whole session and must detach the form before the table's
 * hooks are removed.
 */
#include "OrvKivEditCountryInfoForm.h"

#include "ClassRegistry.h"
#include "DBLinks.h"
#include "OrvClasses.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditCountryFormatForm.h"
#include "OrvKivNewCountryForm.h"
#include "OrvMsgDialogs.h"
#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(OrvKivEditCountryInfoForm, SConfirmDelete, "Are you sure you want to delete?");
ORV_RESOURCESTRING(OrvKivEditCountryInfoForm, SSaveChanges, "Do you want to save changes?");
ORV_RESOURCESTRING(OrvKivEditCountryInfoForm, SEditGreeting, "Edit Greeting Format");
ORV_RESOURCESTRING(OrvKivEditCountryInfoForm, SEditFullName, "Edit Full Name Format");
ORV_RESOURCESTRING(OrvKivEditCountryInfoForm, SEditAddress, "Edit Address Format");

// The position is the format index: 0 greeting, 1 full name, 2 address. The memo, button and
// caption arrays below and FormatOfButton use the same order, so a change here must be made in all
// of them.
const char16_t* const FormatFields[3] = {u"GreetingFormat", u"FullNameFormat", u"AddressFormat"};

// True while the row holds changes that can still be posted or cancelled, whether it is an
// existing row or a new one.
bool Editing(TDataSet* DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}
} // namespace

TOrvKivEditCountryInfoForm::TOrvKivEditCountryInfoForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes have to be registered before ConstructBaseClassForm creates the controls
    // by class. The local static makes this happen once per process, however many forms are
    // opened.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), RegisterOrvDbControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The close query is connected here by hand, as it is not among the methods published in
    // StaticClassInfo.
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

TOrvKivEditCountryInfoForm::~TOrvKivEditCountryInfoForm()
{
    // Covers a form destroyed without an explicit Detach. After an earlier Detach it merely clears
    // what is already clear.
    Detach();
}

const TClassInfo& TOrvKivEditCountryInfoForm::StaticClassInfo()
{
    using F = TOrvKivEditCountryInfoForm;
    // Ties the names used by the form resource to the members. Prepare dereferences the edits,
    // memos and buttons without a null check, so renaming a control in one place only would break
    // it at run time.
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TOrvKivEditCountryInfoForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"CountryList", &F::CountryList)
            .Field(u"IDLabel", &F::IDLabel).Field(u"IDEdit", &F::IDEdit)
            .Field(u"CodeLabel", &F::CodeLabel).Field(u"CodeEdit", &F::CodeEdit)
            .Field(u"A2Label", &F::A2Label).Field(u"A2Edit", &F::A2Edit)
            .Field(u"DescriptionLabel", &F::DescriptionLabel).Field(u"DescriptionEdit", &F::DescriptionEdit)
            .Field(u"AltNameLabel", &F::AltNameLabel).Field(u"AltNameEdit", &F::AltNameEdit)
            .Field(u"PhoneLabel", &F::PhoneLabel).Field(u"PhoneEdit", &F::PhoneEdit)
            .Field(u"AndWordLabel", &F::AndWordLabel).Field(u"AndWordEdit", &F::AndWordEdit)
            .Field(u"FormatPages", &F::FormatPages)
            .Field(u"GreetingSheet", &F::GreetingSheet).Field(u"GreetingMemo", &F::GreetingMemo)
            .Field(u"GreetingEditButton", &F::GreetingEditButton)
            .Field(u"GreetingRestoreButton", &F::GreetingRestoreButton)
            .Field(u"FullNameSheet", &F::FullNameSheet).Field(u"FullNameMemo", &F::FullNameMemo)
            .Field(u"FullNameEditButton", &F::FullNameEditButton)
            .Field(u"FullNameRestoreButton", &F::FullNameRestoreButton)
            .Field(u"AddressSheet", &F::AddressSheet).Field(u"AddressMemo", &F::AddressMemo)
            .Field(u"AddressEditButton", &F::AddressEditButton)
            .Field(u"AddressRestoreButton", &F::AddressRestoreButton)
            .Field(u"OkButton", &F::OkButton).Field(u"NewButton", &F::NewButton)
            .Field(u"DeleteButton", &F::DeleteButton)
            .Method(u"CountryListClick", &F::CountryListClick)
            .Method(u"EditFormatClick", &F::EditFormatClick)
            .Method(u"RestoreDefaultClick", &F::RestoreDefaultClick)
            .Method(u"OkButtonClick", &F::OkButtonClick)
            .Method(u"NewButtonClick", &F::NewButtonClick)
            .Method(u"DeleteButtonClick", &F::DeleteButtonClick)
            .Build();
    return Info;
}

void TOrvKivEditCountryInfoForm::Prepare(TDataSet* CountryTable, IKivDatabase* Database)
{
    FCountryTable = CountryTable;
    FDatabase = Database;
    FShipped = std::make_unique<TKivCountryUpdateTable>(nullptr);
    // The shipped list is opened before the change handler is set, because RowChanged searches it
    // at once.
    FShipped->OpenFromResource();
    FSource = std::make_unique<TDataSource>(nullptr);
    FSource->SetDataSet(CountryTable);
    const std::pair<TOrvDBEdit*, const char16_t*> Edits[] = {
        {IDEdit, u"CountryID"}, {CodeEdit, u"Code"}, {A2Edit, u"ISO3166Alpha2Code"}, {DescriptionEdit, u"Description"},
        {AltNameEdit, u"AltName"}, {PhoneEdit, u"PhoneCountryCode"}, {AndWordEdit, u"AndWord"}};
    for (const auto& [Edit, Field] : Edits) {
        Edit->SetDataSource(FSource.get());
        Edit->SetDataField(Field);
    }
    TOrvDBMemo* Memos[3] = {GreetingMemo, FullNameMemo, AddressMemo};
    for (int I = 0; I < 3; ++I) {
        Memos[I]->SetDataSource(FSource.get());
        Memos[I]->SetDataField(FormatFields[I]);
    }
    // A null Field means that the row, or more than one field, changed, which calls for a full
    // resync. A single field cannot change the selected country, except for the buttons' state, so
    // UpdateButtons is enough.
    FSource->OnDataChange = [this](TObject*, TField* Field) {
        if (Field == nullptr)
            RowChanged();
        else
            UpdateButtons();
    };
    // The default country is located first because FillCountryList returns to whatever row is
    // current when it starts. RowChanged comes last, since it needs the filled list to select the
    // entry.
    LocateCountryInfo(CountryTable, Database->GetDefaultCountryID());
    FillCountryList();
    RowChanged();
}

void TOrvKivEditCountryInfoForm::Detach()
{
    if (FSource) {
        // The handler goes first, so that taking the table away cannot call back into RowChanged.
        FSource->OnDataChange = nullptr;
        FSource->SetDataSet(nullptr);
    }
    // RowChanged, UpdateButtons, CanRestoreDefault and FormCloseQuery take a null table as
    // "detached" and do nothing or answer false. The other handlers don't test it and must not run
    // after this.
    FCountryTable = nullptr;
}

void TOrvKivEditCountryInfoForm::FillCountryList()
{
    // Filling the strings reads through the table and may leave it on another row, so the current
    // ID is kept and located again afterwards.
    const Integer Current = FCountryTable->FieldByName(u"CountryID")->AsInteger();
    FCountryTable->DisableControls();
    try {
        PopulateCountryStrings(FCountryTable, CountryList->Items());
        LocateCountryInfo(FCountryTable, Current);
    } catch (...) {
        // DisableControls calls are counted, so this path must balance the one above too;
        // otherwise the bound controls would stay frozen after an exception.
        FCountryTable->EnableControls();
        throw;
    }
    FCountryTable->EnableControls();
}

// Brings the shipped list, the selected entry and the buttons in line with the table's current
// row. The list filling does not select an entry itself, so its callers here run this afterwards.
void TOrvKivEditCountryInfoForm::RowChanged()
{
    if (!FCountryTable || !FCountryTable->Active())
        return;
    const Integer ID = FCountryTable->FieldByName(u"CountryID")->AsInteger();
    // For a country of the user's own, such as ID 9001, nothing is found; the flag then keeps
    // CanRestoreDefault from comparing with whatever row the shipped list stands on.
    FShippedHasCountry = FShipped->Locate(u"CountryID", Variant(ID), 0);
    TOrvStrings* Items = CountryList->Items();
    // Skips the search when the right entry is already selected, as after a click in the list. If
    // the ID is not in the list, the selection stays as it was.
    if (CountryList->ItemIndex() < 0 || CountryIDOfItem(Items, CountryList->ItemIndex()) != ID)
        for (int I = 0; I < Items->GetCount(); ++I)
            if (CountryIDOfItem(Items, I) == ID) {
                CountryList->SetItemIndex(I);
                break;
            }
    UpdateButtons();
}

// Compares with the field's current value, so an edit not yet posted counts as well: typing in a
// memo can enable its restore button, and restoring the text disables it again.
bool TOrvKivEditCountryInfoForm::CanRestoreDefault(int Format)
{
    return FShippedHasCountry && FCountryTable &&
           FShipped->FieldByName(FormatFields[Format])->AsString() !=
               FCountryTable->FieldByName(FormatFields[Format])->AsString();
}

void TOrvKivEditCountryInfoForm::UpdateButtons()
{
    if (!FCountryTable)
        return;
    DeleteButton->SetEnabled(FCountryTable->FieldByName(u"Custom")->AsBoolean());
    TOrvButton* Restore[3] = {GreetingRestoreButton, FullNameRestoreButton, AddressRestoreButton};
    for (int I = 0; I < 3; ++I)
        Restore[I]->SetEnabled(CanRestoreDefault(I));
}

// Works for the edit and the restore buttons alike. A sender that is neither a full name nor an
// address button counts as the greeting, 0.
int TOrvKivEditCountryInfoForm::FormatOfButton(TObject* Sender) const
{
    if (Sender == FullNameEditButton || Sender == FullNameRestoreButton)
        return 1;
    if (Sender == AddressEditButton || Sender == AddressRestoreButton)
        return 2;
    return 0;
}

// The dialog works on a copy of the text. The table enters edit state only after OK, so a
// cancelled dialog leaves no pending change; after OK the new text still waits for a post.
void TOrvKivEditCountryInfoForm::EditFormat(int Format)
{
    static const TResStringRec* const Captions[3] = {&SEditGreeting, &SEditFullName, &SEditAddress};
    WideString Text = FCountryTable->FieldByName(FormatFields[Format])->AsString();
    // The greeting and the full name are both tested with the name fields; only index 2 uses the
    // address fields.
    if (!EditKivFormat(WideLoadResString(Captions[Format]), Format == 2 ? kfkAddress : kfkName,
                       FCountryTable->FieldByName(u"AndWord")->AsString(), Text))
        return;
    FCountryTable->Edit();
    FCountryTable->FieldByName(FormatFields[Format])->SetAsString(Text);
}

// Puts the shipped text into the field but does not post it, so the user can still cancel.
// Repeating the check keeps a direct call from starting an edit when there is nothing to restore.
void TOrvKivEditCountryInfoForm::RestoreDefault(int Format)
{
    if (!CanRestoreDefault(Format))
        return;
    FCountryTable->Edit();
    FCountryTable->FieldByName(FormatFields[Format])->SetAsString(FShipped->FieldByName(FormatFields[Format])->AsString());
}

void TOrvKivEditCountryInfoForm::CountryListClick(TObject*)
{
    const int Index = CountryList->ItemIndex();
    // The index is negative when no entry is selected.
    if (Index >= 0)
        LocateCountryInfo(FCountryTable, CountryIDOfItem(CountryList->Items(), Index));
}

void TOrvKivEditCountryInfoForm::EditFormatClick(TObject* Sender)
{
    EditFormat(FormatOfButton(Sender));
}

void TOrvKivEditCountryInfoForm::RestoreDefaultClick(TObject* Sender)
{
    RestoreDefault(FormatOfButton(Sender));
}

void TOrvKivEditCountryInfoForm::OkButtonClick(TObject*)
{
    // Posting comes before the modal result: if the post throws, for instance over a broken
    // format, the result is not set and the form stays open with the edit intact. After a
    // successful post the close query finds no pending edit and doesn't ask.
    if (Editing(FCountryTable))
        FCountryTable->Post();
    SetModalResult(mrOk);
}

void TOrvKivEditCountryInfoForm::NewButtonClick(TObject*)
{
    const Integer ID = EnterNewCountry(FCountryTable, CountryList->Items());
    // Zero means that no country was added.
    if (ID == 0)
        return;
    // The refill returns to the row that was current, so the new country has to be located after
    // it.
    FillCountryList();
    LocateCountryInfo(FCountryTable, ID);
    RowChanged();
}

void TOrvKivEditCountryInfoForm::DeleteButtonClick(TObject*)
{
    // Checked again here because the method can be called without the button, whose enabled state
    // is the other guard.
    if (!FCountryTable->FieldByName(u"Custom")->AsBoolean())
        return;
    if (WideMessageDlg(WideLoadResString(&SConfirmDelete), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // The table then stands on a neighbouring row, which FillCountryList takes as the current one
    // and RowChanged selects.
    FCountryTable->Delete();
    FillCountryList();
    RowChanged();
}

// Yes posts the edit, No drops it, and any other answer keeps the form open with the edit still
// pending.
void TOrvKivEditCountryInfoForm::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!FCountryTable || !Editing(FCountryTable))
        return;
    switch (WideMessageDlg(WideLoadResString(&SSaveChanges), mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes:
        FCountryTable->Post();
        break;
    case mrNo:
        FCountryTable->Cancel();
        break;
    default:
        CanClose = false;
    }
}

// The hooks are installed before the form binds to the table, so they see its posts. The inner
// block ends the form's life before they are removed, and the pending contacts are recomputed
// last, when neither the form nor the hooks are on the table.
void EditCountryInfo(TDataSet* CountryTable, IKivDatabase* Database)
{
    TCountryInfoExHelper Helper(nullptr);
    Helper.Install(CountryTable);
    {
        TOrvKivEditCountryInfoForm Form(nullptr);
        Form.Prepare(CountryTable, Database);
        Form.ShowModal();
        Form.Detach();
    }
    Helper.Uninstall();
    ApplyPendingFormatChanges(Database);
}
