/*
 * Lets the user pick which of the contacts found is the one searched for. ShowFindContactForm
 * builds the form, has Prepare fill it, runs it modally and reads the choice back. The three list
 * boxes run in parallel, so one row index finds a candidate's name, address and city. A click
 * copies that row into the memo, and the update handler keeps Yes disabled until a row is
 * selected.
 */
#include "FindContactForm.h"

#include "OrvQVListObjects.h"
#include "OrvQVUtils.h"

#include <cstdint>

namespace {

} // namespace

TFindContactForm::TFindContactForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvActionClasses(), true);
    (void)Registered;
    // Comes after the registration above, because the controls it creates belong to those classes.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TFindContactForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TFindContactForm>(u"TFindContactForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"FindLabel", &TFindContactForm::FindLabel)
            .Field(u"FindMemo", &TFindContactForm::FindMemo)
            .Field(u"ListLabel", &TFindContactForm::ListLabel)
            .Field(u"OrvList", &TFindContactForm::OrvList)
            .Field(u"OrvMemo", &TFindContactForm::OrvMemo)
            .Field(u"OrvAddressBox", &TFindContactForm::OrvAddressBox)
            .Field(u"OrvCityStateBox", &TFindContactForm::OrvCityStateBox)
            .Field(u"CancelBtn", &TFindContactForm::CancelBtn)
            .Field(u"NoMatchBtn", &TFindContactForm::NoMatchBtn)
            .Field(u"OkBtn", &TFindContactForm::OkBtn)
            .Field(u"ActionList", &TFindContactForm::ActionList)
            .Field(u"YesAction", &TFindContactForm::YesAction)
            .Method(u"FormShow", &TFindContactForm::FormShow)
            .Method(u"OrvListClick", &TFindContactForm::OrvListClick)
            .Method(u"OrvListMouseDown", &TFindContactForm::OrvListMouseDown)
            .Method(u"YesActionExecute", &TFindContactForm::YesActionExecute)
            .Method(u"YesActionUpdate", &TFindContactForm::YesActionUpdate)
            .Build();
    return Info;
}

void TFindContactForm::Prepare(const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates)
{
    FindMemo->SetText(Searched);
    OrvList->Items()->Clear();
    OrvAddressBox->Items()->Clear();
    OrvCityStateBox->Items()->Clear();
    for (const TFindContactCandidate& candidate : Candidates) {
        // One pass adds a row to each of the three lists, even for a blank address; skipping
        // blanks would shift later addresses against their names.
        OrvList->Items()->AddObject(candidate.FileAs, IDAsObject(candidate.ContactID));
        OrvAddressBox->Items()->Add(candidate.Address);
        OrvCityStateBox->Items()->Add(candidate.CityState);
    }
    OrvMemo->SetText({});
}

Integer TFindContactForm::SelectedContactID()
{
    const int selected = OrvList->ItemIndex();
    // Contact IDs can be negative, such as -31 in the tests, so a caller has to compare with -1
    // itself and not test for less than zero.
    return selected < 0 ? -1 : ObjectAsID(OrvList->Items()->GetObject(selected));
}

void TFindContactForm::FormShow(TObject*)
{
    // A lone candidate is preselected, which makes Yes possible at once. The click handler is
    // called directly to fill the memo as a real click would.
    if (OrvList->Items()->GetCount() == 1) {
        OrvList->SetItemIndex(0);
        OrvListClick(OrvList);
    }
}

void TFindContactForm::OrvListClick(TObject*)
{
    const int selected = OrvList->ItemIndex();
    if (selected < 0)
        return;
    // Blank parts add no empty line: "Smithers, Johnny" with no address and "IL" gives two lines,
    // not three.
    WideString text = OrvList->Items()->Get(selected);
    ListAddNonBlankItem(text, OrvAddressBox->Items()->Get(selected), u"\r\n");
    ListAddNonBlankItem(text, OrvCityStateBox->Items()->Get(selected), u"\r\n");
    OrvMemo->SetText(text);
    // A long address starts at its first line.
    OrvMemo->SetSelStart(0);
}

void TFindContactForm::OrvListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        YesAction->Execute();
}

void TFindContactForm::YesActionExecute(TObject*)
{
    SetModalResult(mrYes);
}

void TFindContactForm::YesActionUpdate(TObject*)
{
    YesAction->SetEnabled(OrvList->ItemIndex() >= 0);
}

TModalResult ShowFindContactForm(const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates,
                                 Integer& ContactID)
{
    TFindContactForm form(nullptr);
    form.Prepare(Searched, Candidates);
    const TModalResult result = form.ShowModal();
    if (result == mrYes)
        ContactID = form.SelectedContactID();
    // Any other way of closing, such as mrAbort, is reported as mrCancel, and ContactID then keeps
    // the caller's value.
    return result == mrYes || result == mrNo ? result : mrCancel;
}
