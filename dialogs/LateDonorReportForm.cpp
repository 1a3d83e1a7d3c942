/*
 * Shows the pledge lists in four list boxes and can turn one of them into the current contact
 * group. The first activation runs the calculation and fills the boxes, storing each contact's ID
 * in the object slot of its item. A lookup button later reads those IDs back out of its box,
 * filters the shared contact table by them, brings up the contacts window and closes the dialog
 * with mrOk.
 */
#include "LateDonorReportForm.h"

#include "OrvContactsForm.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVForms.h"
#include "OrvQVListObjects.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <cstdint>

ORV_RESOURCESTRING(LateDonorReportForm, SLookupContacts, "Lookup Contacts");

namespace {

} // namespace

TLateDonorReportForm::TLateDonorReportForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression runs the three registrations once per process, when the first such form
    // is constructed, and ahead of building the form itself.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The button pointers start out null and are used here, so this loop has to follow the
    // construction call above.
    for (TOrvButton* button : {OutstandingBtn, GoodBtn, Late30Btn, Late60Btn})
        button->SetCaption(WideLoadResString(&SLookupContacts));
}

const TClassInfo& TLateDonorReportForm::StaticClassInfo()
{
    using F = TLateDonorReportForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TLateDonorReportForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"OutstandingLabel", &F::OutstandingLabel)
                                       .Field(u"OutstandingList", &F::OutstandingList)
                                       .Field(u"OutstandingBtn", &F::OutstandingBtn)
                                       .Field(u"GoodLabel", &F::GoodLabel)
                                       .Field(u"GoodList", &F::GoodList)
                                       .Field(u"GoodBtn", &F::GoodBtn)
                                       .Field(u"Late30Label", &F::Late30Label)
                                       .Field(u"Late30List", &F::Late30List)
                                       .Field(u"Late30Btn", &F::Late30Btn)
                                       .Field(u"Late60Label", &F::Late60Label)
                                       .Field(u"Late60List", &F::Late60List)
                                       .Field(u"Late60Btn", &F::Late60Btn)
                                       .Field(u"ProgressBar", &F::ProgressBar)
                                       .Field(u"CloseBtn", &F::CloseBtn)
                                       .Method(u"FormActivate", &F::FormActivate)
                                       .Method(u"LookupBtnClick", &F::LookupBtnClick)
                                       .Build();
    return Info;
}

void TLateDonorReportForm::FormActivate(TObject*)
{
    if (FCalculated)
        return;
    // Set before the work starts, so an activation during the calculation does not start a second
    // one. It also means that a calculation ended by an exception is not repeated at the next
    // activation.
    FCalculated = true;
    CalculateLateDonors();
}

void TLateDonorReportForm::CalculateLateDonors()
{
    // The order must match TLateDonorList, because index k below pairs a box with the list of the
    // same number.
    TOrvListBox* lists[] = {OutstandingList, GoodList, Late30List, Late60List};
    TLateDonorLists lines;
    ProgressBar->SetVisible(true);
    TOrvZelConnection* connection = ZelData->ZelConnection;
    CalcLateDonors(connection, connection->GetKnownUntilGiftDate(), lines);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        TOrvStrings* items = lists[k]->Items();
        items->BeginUpdate();
        items->Clear();
        for (const TLateDonorLine& line : lines[k])
            items->AddObject(line.Text, IDAsObject(line.ContactID));
        items->EndUpdate();
    }
    ProgressBar->SetVisible(false);
}

void TLateDonorReportForm::LookupBtnClick(TObject* Sender)
{
    // The outstanding list is the fallback: a sender other than the three buttons tested below
    // selects it.
    TOrvListBox* list = OutstandingList;
    TOrvLabel* label = OutstandingLabel;
    if (Sender == GoodBtn) {
        list = GoodList;
        label = GoodLabel;
    } else if (Sender == Late30Btn) {
        list = Late30List;
        label = Late30Label;
    } else if (Sender == Late60Btn) {
        list = Late60List;
        label = Late60Label;
    }
    TOrvStrings* items = list->Items();
    // Leaving here keeps the current group as it was and the dialog open.
    if (items->GetCount() == 0)
        return;
    std::vector<Integer> ids;
    // The IDs follow the order of the displayed lines, which is by text and not by number.
    for (int i = 0; i < items->GetCount(); ++i)
        ids.push_back(ObjectAsID(items->GetObject(i)));
    // The caption of the list's label becomes the description of the new group.
    ZelData->DisplayContact->FilterTheseContactIDs(label->Caption(), ids, foReplace);
    ShowContactsForm();
    SetModalResult(mrOk);
}

void ShowLateDonorReport() { ShowModalAndFree<TLateDonorReportForm>(); }
