/*
 * Enters a month's gifts by hand in a grid of partners. FMonth holds the rows and the grid mirrors
 * them by index: typing goes into FMonth at once, while the database is written on Apply or OK.
 * Changing the month or year reloads everything, after asking when there are unapplied changes.
 * FShowing silences the change handlers while the code itself sets the controls, and the shown
 * month and year are what a refused change goes back to. A bad day has to be corrected before
 * another cell can be selected or anything is posted.
 */
#include "GiftInputForm.h"

#include "Clock.h"
#include "Forms.h"
#include "DateUtils.h"
#include "DbPropLink.h"
#include "IntegerText.h"
#include "OrvContactTable.h"
#include "OrvDateCurrency.h"
#include "OrvGiftTable.h"
#include "OrvMsgDialogs.h"
#include "OrvQVForms.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTaskTable.h"
#include "SelectContactForm.h"
#include "SysUtils.h"
#include "Threads.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <memory>

ORV_RESOURCESTRING(GiftInputForm, SDiscardChanges, "Discard the gifts that were not applied?");

namespace {

const WideStringView PlacementKey = u"\\Software\\Orv\\OrvZel\\ManualGiftInputForm";

// The order of the grid's columns, which the widths in the constructor follow. Day and amount are
// the two that can be edited.
enum { colDay, colAmount, colPartner, colGiftID, colContactID };

} // namespace

TGiftInputForm::TGiftInputForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // Made once and used again whenever a partner is added.
    FSelectForm = CreateContactSelectForm(ZelData->Contact, this);
    for (int m = 0; m < 12; ++m)
        MonthBox->Items()->Add(FormatSettings.LongMonthNames[m]);
    const TDateTime today = Date();
    // The year and month set below would otherwise set off the change handlers and load a month
    // before the form is ready.
    FShowing = true;
    // The same range YearEditChange accepts.
    YearSpin->SetMin(1900);
    YearSpin->SetMax(2999);
    YearSpin->SetPosition(GetYear(today));
    YearEdit->SetText(IntToStr(GetYear(today)));
    MonthBox->SetItemIndex(GetMonth(today) - 1);
    FShowing = false;
    FShownMonthIndex = MonthBox->ItemIndex();
    FShownYear = GetYear(today);

    TOrvRegistryQV registry;
    registry.GotoKey(WideString(PlacementKey), true);
    // Without a stored place the form keeps its own height and opens at top 30, left 100.
    SetHeight(registry.ReadIntegerDef(u"Height", Height()));
    SetTop(registry.ReadIntegerDef(u"Top", 30));
    SetLeft(registry.ReadIntegerDef(u"Left", 100));
    NewGiftsOnWeb->SetChecked(ZelData->ZelConnection->GetBoolProp(skNewManualGiftsAvailOnWeb));
    // The keys ride along in the row, out of sight.
    const int widths[] = {40, 90, 220, 0, 0};
    for (int c = 0; c < 5; ++c)
        GiftEntry->SetColWidths(c, widths[c]);
    // No month is loaded yet; FormShow does that.
    ShowRows();
}

TGiftInputForm::~TGiftInputForm() = default;

// Saves the window's place and the web option while the controls still exist, however the form was
// closed, Cancel included.
void TGiftInputForm::BeforeDestruction()
{
    try {
        ZelData->ZelConnection->SetBoolProp(skNewManualGiftsAvailOnWeb, NewGiftsOnWeb->Checked());
        TOrvRegistryQV registry;
        registry.GotoKey(WideString(PlacementKey), true);
        registry.WriteInteger(u"Height", Height());
        registry.WriteInteger(u"Top", Top());
        registry.WriteInteger(u"Left", Left());
    } catch (...) {
        // Losing the window's place is no reason to fail closing it.
    }
    TOrvVynForm::BeforeDestruction();
}

const TClassInfo& TGiftInputForm::StaticClassInfo()
{
    using F = TGiftInputForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TGiftInputForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"GiftEntry", &F::GiftEntry)
                                       .Field(u"RightPanel", &F::RightPanel)
                                       .Field(u"TotalCaptionLbl", &F::TotalCaptionLbl)
                                       .Field(u"TotalLbl", &F::TotalLbl)
                                       .Field(u"HintLbl", &F::HintLbl)
                                       .Field(u"MonthBox", &F::MonthBox)
                                       .Field(u"YearEdit", &F::YearEdit)
                                       .Field(u"YearSpin", &F::YearSpin)
                                       .Field(u"NewGiftsOnWeb", &F::NewGiftsOnWeb)
                                       .Field(u"AnotherGiftBtn", &F::AnotherGiftBtn)
                                       .Field(u"NewPartnerBtn", &F::NewPartnerBtn)
                                       .Field(u"ApplyBtn", &F::ApplyBtn)
                                       .Field(u"OkBtn", &F::OkBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"FormShow", &F::FormShow)
                                       .Method(u"MonthBoxChange", &F::MonthBoxChange)
                                       .Method(u"YearEditChange", &F::YearEditChange)
                                       .Method(u"GiftEntrySelectCell", &F::GiftEntrySelectCell)
                                       .Method(u"GiftEntrySetEditText", &F::GiftEntrySetEditText)
                                       .Method(u"AnotherGiftBtnClick", &F::AnotherGiftBtnClick)
                                       .Method(u"NewPartnerBtnClick", &F::NewPartnerBtnClick)
                                       .Method(u"ApplyBtnClick", &F::ApplyBtnClick)
                                       .Method(u"OkBtnClick", &F::OkBtnClick)
                                       .Build();
    return Info;
}

// Text that is not a number gives the year already shown. The range is not checked here.
Word TGiftInputForm::ChosenYear() { return static_cast<Word>(StrToIntDef(YearEdit->Text(), FShownYear)); }

Word TGiftInputForm::ChosenMonth() { return static_cast<Word>(MonthBox->ItemIndex() + 1); }

void TGiftInputForm::FormShow(TObject*) { UpdateDisplay(); }

// Loads the chosen month and drops whatever was typed, so the change handlers call
// MayDiscardChanges first.
void TGiftInputForm::UpdateDisplay()
{
    THourGlass hourGlass;
    FMonth.Load(ZelData->ZelConnection, ChosenYear(), ChosenMonth());
    // Noted after Load, so if loading fails these still name the month shown before.
    FShownMonthIndex = MonthBox->ItemIndex();
    FShownYear = ChosenYear();
    SetModified(false);
    ShowRows();
    // The first partner's day, never the separator.
    const int first = FMonth.Separator() == 1 ? 2 : 1;
    if (first < FMonth.RowCount()) {
        GiftEntry->SetCol(colDay);
        GiftEntry->SetRow(first);
    }
    CalcTotal();
}

void TGiftInputForm::ShowRows()
{
    GiftEntry->BeginUpdate();
    // The grid keeps at least two rows, even when the month has fewer.
    GiftEntry->SetRowCount(std::max(2, FMonth.RowCount()));
    for (int r = 0; r < FMonth.RowCount(); ++r) {
        const TGiftEntryRow& row = FMonth.Rows()[static_cast<std::size_t>(r)];
        GiftEntry->SetCells(colDay, r, row.Day);
        GiftEntry->SetCells(colAmount, r, row.Amount);
        GiftEntry->SetCells(colPartner, r, row.Partner);
        // A key of 0 means there is none and gives an empty cell.
        GiftEntry->SetCells(colGiftID, r, row.GiftID != 0 ? IntToStr(row.GiftID) : WideString());
        GiftEntry->SetCells(colContactID, r, row.ContactID != 0 ? IntToStr(row.ContactID) : WideString());
    }
    GiftEntry->EndUpdate();
}

// The flag and the Apply button change together; set the flag through here so that they agree.
void TGiftInputForm::SetModified(bool Value)
{
    FModified = Value;
    ApplyBtn->SetEnabled(Value);
}

// Asks just when something is unapplied; any answer but Yes keeps the changes.
bool TGiftInputForm::MayDiscardChanges()
{
    return !FModified || WideMessageDlg(WideLoadResString(&SDiscardChanges), mtConfirmation, mbYesNo, 0) == mrYes;
}

void TGiftInputForm::MonthBoxChange(TObject*)
{
    if (FShowing)
        return;
    if (!MayDiscardChanges()) {
        FShowing = true;
        MonthBox->SetItemIndex(FShownMonthIndex);
        FShowing = false;
        return;
    }
    UpdateDisplay();
}

// Runs while the user is still typing. With 2008 shown, deleting a digit gives "200", which is out
// of range and ignored; "2009" then loads that year. Typing 2008 again does nothing.
void TGiftInputForm::YearEditChange(TObject*)
{
    if (FShowing)
        return;
    Integer year = 0;
    if (!TryStrToInt(YearEdit->Text(), year) || year < 1900 || year > 2999 || year == FShownYear)
        return;
    // The arrows step on from the year typed.
    FShowing = true;
    YearSpin->SetPosition(year);
    FShowing = false;
    if (!MayDiscardChanges()) {
        // Both the text and the arrows go back, under the flag so that this does not run the
        // handler again.
        FShowing = true;
        YearEdit->SetText(IntToStr(FShownYear));
        YearSpin->SetPosition(FShownYear);
        FShowing = false;
        return;
    }
    UpdateDisplay();
}

void TGiftInputForm::GiftEntrySelectCell(TObject*, int ACol, int ARow, bool& CanSelect)
{
    // Nothing can be selected while there are no partner rows, nor can the separator or the key
    // and partner columns.
    CanSelect = FMonth.RowCount() > 1 && (ACol == colDay || ACol == colAmount) && ARow != FMonth.Separator();
    CalcTotal();
    const int bad = FMonth.FirstBadDayRow();
    // The bad day's own cell stays selectable, or the user could not correct it. A negative row
    // means all days are good.
    if (!CanSelect || bad < 0 || (ARow == bad && ACol == colDay))
        return;
    // The grid stays on the bad day; the error shows once the grid is done
    // moving, since raising here would leave it half moved.
    CanSelect = false;
    PrepareThreadCalls();
    // The form may be gone when the call runs. FAlive goes with it, so the expired weak pointer
    // tells the call not to touch this.
    QueueCallFromThread([this, alive = std::weak_ptr<bool>(FAlive)] {
        if (alive.expired())
            return;
        try {
            CheckDateEntries();
        } catch (const Exception& Error) {
            // Shown here because the queued call has no caller of the form's to pass the exception
            // to.
            Application()->ShowException(Error);
        }
    });
}

void TGiftInputForm::GiftEntrySetEditText(TObject*, int ACol, int ARow, const WideString& Value)
{
    if (ARow <= 0 || ARow >= FMonth.RowCount() || ARow == FMonth.Separator())
        return;
    TGiftEntryRow& row = FMonth.Row(ARow);
    // Any column other than the day picks Amount here, so the column check below must come before
    // the write. An unchanged text does not mark the month as modified.
    WideString& cell = ACol == colDay ? row.Day : row.Amount;
    if ((ACol != colDay && ACol != colAmount) || cell == Value)
        return;
    cell = Value;
    SetModified(true);
}

// Takes the user to the first bad day, then lets FMonth raise the error, so callers stop here.
// With all days good it does not move the cursor.
void TGiftInputForm::CheckDateEntries()
{
    const int bad = FMonth.FirstBadDayRow();
    if (bad >= 0) {
        GiftEntry->SetRow(bad);
        GiftEntry->SetCol(colDay);
        const int visible = GiftEntry->VisibleRowCount();
        // Scrolls when the row is out of view, placing it near the middle. With 40 rows, 10 of
        // them visible, row 30 gives a top row of 25, and row 3 gives -2, raised to 1. The inner
        // max keeps the upper bound from falling below the lower one when the rows all fit.
        if (bad < GiftEntry->TopRow() || bad >= GiftEntry->TopRow() + visible)
            GiftEntry->SetTopRow(std::clamp(bad - visible / 2, 1, std::max(1, GiftEntry->RowCount() - visible)));
        if (GiftEntry->CanFocus())
            GiftEntry->SetFocus();
    }
    FMonth.CheckDateEntries();
}

void TGiftInputForm::CalcTotal()
{
    Currency total;
    try {
        total = FMonth.Total();
    } catch (const EConvertError&) {
        // A half-typed amount leaves the total as it was.
        return;
    }
    TotalLbl->SetCaption(OrvCurrToStr(total));
}

void TGiftInputForm::AnotherGiftBtnClick(TObject*)
{
    const int row = GiftEntry->Selection().Top;
    if (row > 0 && row < FMonth.RowCount() && row != FMonth.Separator()) {
        // Adding the row does not count as a change; typing in it does.
        FMonth.AddGiftFor(row);
        ShowRows();
    }
    if (GiftEntry->CanFocus())
        GiftEntry->SetFocus();
}

void TGiftInputForm::AddNewPartner(Integer ContactID)
{
    // The contact table is moved to the partner first, because the name is read from its current
    // row.
    ZelData->Contact->ForceID(ContactID);
    const int row = FMonth.AddNewInvestor(ContactID, ZelData->Contact->FieldByName(u"FileAs")->AsString(), true);
    // The grid needs its new row before the cursor can be put there.
    ShowRows();
    GiftEntry->SetRow(row);
    GiftEntry->SetCol(colDay);
}

void TGiftInputForm::NewPartnerBtnClick(TObject*)
{
    // The selection form is reused, so the last search is cleared.
    FSelectForm->SetInitialSearchText({});
    if (FSelectForm->ShowModal() == mrOk && FSelectForm->ContactID() != 0)
        AddNewPartner(FSelectForm->ContactID());
    if (GiftEntry->CanFocus())
        GiftEntry->SetFocus();
}

// Checks and writes the month's changes, doing nothing when there are none. An exception reaches
// the caller with the locks released.
void TGiftInputForm::PostGridToDb()
{
    if (!FModified)
        return;
    GiftEntry->SetEditorMode(false);
    // Raises on a bad day before any table is opened or locked.
    CheckDateEntries();
    THourGlass hourGlass;
    TZelData* data = ZelData;
    auto gifts = std::make_unique<TOrvGiftTable>(nullptr);
    gifts->SetConnection(data->ZelConnection);
    gifts->SetContactTable(data->Contact);
    gifts->SetTaskTable(data->Task);
    gifts->Open();
    // The locks nest as contact, task, gifts and are released in the reverse order. Each catch
    // block releases its own lock and passes the error on, so a failed post leaves none held.
    data->Contact->LockUpdate();
    try {
        data->Task->LockUpdate();
        try {
            gifts->LockUpdate();
            try {
                FMonth.Post(gifts.get(), NewGiftsOnWeb->Checked());
            } catch (...) {
                gifts->UnlockUpdate();
                throw;
            }
            gifts->UnlockUpdate();
        } catch (...) {
            data->Task->UnlockUpdate();
            throw;
        }
        data->Task->UnlockUpdate();
        // Cleared once the post has succeeded; after a failed one Apply stays enabled and the user
        // can try again. The averages follow, so an error there does not make the gifts count as
        // unapplied.
        SetModified(false);
        data->UpdateOutOfDateAverages();
    } catch (...) {
        data->Contact->UnlockUpdate();
        // Redrawn on failure too, so that the grid matches whatever state the post left in FMonth.
        ShowRows();
        throw;
    }
    data->Contact->UnlockUpdate();
    ShowRows();
    CalcTotal();
}

void TGiftInputForm::ApplyBtnClick(TObject*) { PostGridToDb(); }

void TGiftInputForm::OkBtnClick(TObject*)
{
    PostGridToDb();
    // Not reached when posting fails, so the form stays open on the entries.
    SetModalResult(mrOk);
}

void ShowGiftInputForm() { ShowModalAndFree<TGiftInputForm>(); }
