/*
 * Shows the program's settings on tabbed pages and stores them when OK is pressed. Prepare fills
 * the lists and then the values, and has to run before the form is shown, since the other methods
 * use the data it keeps. On OK, ReadValues copies the controls into a TValues without writing
 * anything, and StoreValues writes it in one database transaction, followed by the work that
 * depends on the new settings. A failure in either step keeps the dialog open with its entries.
 * The country buttons change the country table while the dialog is open and refill both country
 * lists.
 */
#include "OptionsForm.h"

#include "DbPropLink.h"
#include "EditRegionFrame.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "OrvCSVDialogs.h"
#include "OrvCommonControls.h"
#include "OrvCountryTable.h"
#include "OrvExtCtrls.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivCountryUpdate.h"
#include "OrvKivEditCountryInfoForm.h"
#include "OrvMiscUtils.h"
#include "OrvOrgTable.h"
#include "OrvQVInet.h"
#include "OrvQVListObjects.h"
#include "OrvQVUtils.h"
#include "OrvRegionTable.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelChannels.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// This setting lives in the current user's part of the registry, not in the database, so the
// transaction in StoreValues does not cover it.
constexpr WideStringView InternetKey = u"Software\\Orv\\OrvZel";
constexpr WideStringView InternetValue = u"AllowInternet";

WideString DefaultOf(TPropertyKind Kind) { return PropertyKindDefaults()[Kind]; }

// An organisation text equal to its setting's default is shown as nothing.
WideString OrgTextShown(TOrvZelConnection* Connection, TPropertyKind Kind)
{
    // The counterpart of OrgTextStored. A user who types the default text itself therefore finds
    // the box empty next time, with the same value stored.
    const WideString Stored = Connection->GetStrProp(Kind);
    return Stored == DefaultOf(Kind) ? WideString() : Stored;
}

// An empty box stands for the setting's default.
WideString OrgTextStored(const WideString& Typed, TPropertyKind Kind)
{
    // Blanks alone count as empty, so they too bring back the default.
    const WideString Text = Trim(Typed);
    return Text.empty() ? DefaultOf(Kind) : Text;
}

// The values of one column of the organisations, without "None".
void FillOrgBox(TOrvComboBox* Box, TOrvTable* Organizations, const WideString& Field)
{
    Organizations->GetLookupStrings(Field, Box->Items(), true, false);
    // Each call takes out one entry, and the loop ends when none is found. Two entries "None" take
    // three calls.
    while (DeleteStringFromList(Box->Items(), u"None")) {
    }
}

// The combo's selection; Current when nothing of the list is selected.
Integer SelectedID(TOrvComboBox* Box, Integer Current)
{
    // GetIntBox answers -2 when no entry is selected. Keeping Current then means that a stored ID
    // missing from the list is not overwritten merely by pressing OK.
    const Integer ID = GetIntBox(Box);
    return ID == -2 ? Current : ID;
}

} // namespace

// Everything OK stores, read from the controls before anything is written.
struct TOptionsForm::TValues {
    // These starting values never reach the database: ReadValues sets every field before it
    // returns true, and OKButtonClick drops the record otherwise.
    Integer MonthlyGoal = 0;
    Integer FirstDayOfWeek = 1;
    WideString OrgName;
    WideString OrgAbbrev;
    bool AllowInternet = true;
    bool OrvZelPro = false;
    bool AppealsCount = false;
    bool GiftAutomation = false;
    bool ThankRecontinue = false;
    Integer ThankRecontinueMonths = 1;
    bool ThankExtraGift = false;
    bool ThankLongTermPledge = false;
    Integer ThankLongTermPledgeMonths = 0;
    bool ThankSpecialGift = false;
    bool ThankFirstGift = false;
    bool FirstGiftCheckReceived = false;
    Integer ZipPortion = 0;
    Integer DefaultCountryID = 0;
    Integer MailingFromCountryID = 0;
};

TOptionsForm::TOptionsForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // Runs once, on the first construction, and before ConstructBaseClassForm, since the lines
    // after that already use the controls.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The frame is made in code, and only now, because the sheet it is placed on exists once the
    // form has been constructed. The form is its owner and frees it.
    RegionFrame = new TEditRegionFrame(this);
    RegionFrame->SetName(u"RegionFrame");
    RegionFrame->SetParent(RegionsSheet);
    RegionFrame->SetBounds(0, 0, RegionFrame->Width(), RegionFrame->Height());
    RegionFrame->SetTabOrder(0);
    // The names are indexed from 0 but the setting counts from 1: entry 0 gets the ID 1 and entry
    // 6 the ID 7. The ID travels with the entry, so the setting does not depend on the list
    // position.
    for (int Day = 0; Day < 7; ++Day)
        WeekStartBox->Items()->AddObject(FormatSettings.LongDayNames[Day], IDAsObject(Day + 1));
}

const TClassInfo& TOptionsForm::StaticClassInfo()
{
    using F = TOptionsForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOptionsForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"Pages", &F::Pages)
                                       .Field(u"GeneralSheet", &F::GeneralSheet)
                                       .Field(u"MonthlyGoalLabel", &F::MonthlyGoalLabel)
                                       .Field(u"MonthlyGoalEdit", &F::MonthlyGoalEdit)
                                       .Field(u"WeekStartLabel", &F::WeekStartLabel)
                                       .Field(u"WeekStartBox", &F::WeekStartBox)
                                       .Field(u"OrgNameLabel", &F::OrgNameLabel)
                                       .Field(u"OrgNameBox", &F::OrgNameBox)
                                       .Field(u"OrgAbbrevLabel", &F::OrgAbbrevLabel)
                                       .Field(u"OrgAbbrevBox", &F::OrgAbbrevBox)
                                       .Field(u"AllowInternetCheck", &F::AllowInternetCheck)
                                       .Field(u"OrvZelProCheck", &F::OrvZelProCheck)
                                       .Field(u"AppealsCountCheck", &F::AppealsCountCheck)
                                       .Field(u"GiftAutomationSheet", &F::GiftAutomationSheet)
                                       .Field(u"GiftAutomationCheck", &F::GiftAutomationCheck)
                                       .Field(u"AutomationPanel", &F::AutomationPanel)
                                       .Field(u"ThankRecontinueCheck", &F::ThankRecontinueCheck)
                                       .Field(u"ThankRecontinueMonthsEdit", &F::ThankRecontinueMonthsEdit)
                                       .Field(u"ThankRecontinueMonthsUpDown", &F::ThankRecontinueMonthsUpDown)
                                       .Field(u"ThankRecontinueMonthsLabel", &F::ThankRecontinueMonthsLabel)
                                       .Field(u"ThankExtraGiftCheck", &F::ThankExtraGiftCheck)
                                       .Field(u"ThankLongTermPledgeCheck", &F::ThankLongTermPledgeCheck)
                                       .Field(u"ThankLongTermPledgeBox", &F::ThankLongTermPledgeBox)
                                       .Field(u"ThankLongTermPledgeLabel", &F::ThankLongTermPledgeLabel)
                                       .Field(u"ThankSpecialGiftCheck", &F::ThankSpecialGiftCheck)
                                       .Field(u"ThankFirstGiftCheck", &F::ThankFirstGiftCheck)
                                       .Field(u"FirstGiftCheckReceivedCheck", &F::FirstGiftCheckReceivedCheck)
                                       .Field(u"RegionsSheet", &F::RegionsSheet)
                                       .Field(u"ZipPortionLabel", &F::ZipPortionLabel)
                                       .Field(u"ZipPortionEdit", &F::ZipPortionEdit)
                                       .Field(u"ZipPortionUpDown", &F::ZipPortionUpDown)
                                       .Field(u"InternationalSheet", &F::InternationalSheet)
                                       .Field(u"DefaultCountryLabel", &F::DefaultCountryLabel)
                                       .Field(u"DefaultCountryBox", &F::DefaultCountryBox)
                                       .Field(u"MailingFromCountryLabel", &F::MailingFromCountryLabel)
                                       .Field(u"MailingFromCountryBox", &F::MailingFromCountryBox)
                                       .Field(u"EditCountryInfoButton", &F::EditCountryInfoButton)
                                       .Field(u"UpdateCountryInfoButton", &F::UpdateCountryInfoButton)
                                       .Field(u"OKButton", &F::OKButton)
                                       .Field(u"CancelButton", &F::CancelButton)
                                       .Method(u"OKButtonClick", &F::OKButtonClick)
                                       .Method(u"GiftAutomationCheckClick", &F::GiftAutomationCheckClick)
                                       .Method(u"EditCountryInfoButtonClick", &F::EditCountryInfoButtonClick)
                                       .Method(u"UpdateCountryInfoButtonClick", &F::UpdateCountryInfoButtonClick)
                                       .Build();
    return Info;
}

// Fills the form from Data, which is not copied and has to outlive the form. Each list is filled
// before its value is selected, because SetIntBox can only find an ID that is already in the list.
void TOptionsForm::Prepare(TZelData* Data)
{
    ForceAssigned(Data, u"ZelData");
    FData = Data;
    TOrvZelConnection* Connection = Data->ZelConnection;
    FillOrgBox(OrgNameBox, Data->Organization, u"Description");
    FillOrgBox(OrgAbbrevBox, Data->Organization, u"Abbreviation");
    Data->TimeFrame->GetDescStrings(ThankLongTermPledgeBox->Items(), true);

    Pages->SetActivePage(GeneralSheet);
    MonthlyGoalEdit->SetText(IntToStr(Connection->GetIntProp(skMonthlySupportGoal)));
    SetIntBox(WeekStartBox, Connection->GetIntProp(skFirstDayOfZelWeek));
    OrgNameBox->SetText(OrgTextShown(Connection, skOrgName));
    OrgAbbrevBox->SetText(OrgTextShown(Connection, skOrgAbbrev));
    AllowInternetCheck->SetChecked(
        GetRegUseInternet(HKEY_CURRENT_USER, WideString(InternetKey), WideString(InternetValue)));
    OrvZelProCheck->SetChecked(Connection->GetBoolProp(skOrvZel_Pro));
    AppealsCountCheck->SetChecked(Connection->GetBoolProp(skAppealsCountTowardPledge));

    GiftAutomationCheck->SetChecked(Connection->GetBoolProp(skGiftAutomation));
    ThankRecontinueCheck->SetChecked(Connection->GetBoolProp(skThankRecontinue));
    // Only the up-down control is given the number, while ReadValues reads the edit next to it, so
    // the two have to stay linked. The same holds for the postcode portion below.
    ThankRecontinueMonthsUpDown->SetPosition(Connection->GetIntProp(skThankRecontinueMonths));
    ThankExtraGiftCheck->SetChecked(Connection->GetBoolProp(skThankExtraGift));
    ThankLongTermPledgeCheck->SetChecked(Connection->GetBoolProp(skThankLongTermPledge));
    SetIntBox(ThankLongTermPledgeBox, Connection->GetIntProp(skThankLongTermPledgeMonths));
    ThankSpecialGiftCheck->SetChecked(Connection->GetBoolProp(skThankSpecialGift));
    ThankFirstGiftCheck->SetChecked(Connection->GetBoolProp(skThankFirstGift));
    FirstGiftCheckReceivedCheck->SetChecked(Connection->GetBoolProp(skFirstGiftCheckReceived));
    // Called directly, so that the panel matches the check box even if setting the box raised no
    // click event.
    GiftAutomationCheckClick(GiftAutomationCheck);

    ZipPortionUpDown->SetPosition(Connection->GetIntProp(skRegionZipPortion));
    // The tree is built from these tables, so they are handed over first.
    RegionFrame->SetTables(Data->Region, Data->RegionLocation);
    RegionFrame->UpdateTree();

    FillCountryBoxes();
    SetIntBox(DefaultCountryBox, Connection->GetDefaultCountryID());
    SetIntBox(MailingFromCountryBox, Connection->GetMailingFromCountryID());
}

// Fills both boxes from the connection's country table, which has to be started before it is
// fetched. New lists do not keep the old selection, so both callers select the IDs again
// afterwards.
void TOptionsForm::FillCountryBoxes()
{
    TOrvZelConnection* Connection = FData->ZelConnection;
    Connection->StartCountryTable();
    PopulateCountryStrings(Connection->GetCountryTable(), DefaultCountryBox->Items());
    PopulateCountryStrings(Connection->GetCountryTable(), MailingFromCountryBox->Items());
}

void TOptionsForm::GiftAutomationCheckClick(TObject*)
{
    // The values stay as they are while greyed out, and are stored as shown.
    const bool Enabled = GiftAutomationCheck->Checked();
    AutomationPanel->SetEnabled(Enabled);
    // Disabling the panel alone would stop input but leave its controls looking usable, so each
    // direct child is disabled as well.
    for (int I = 0; I < AutomationPanel->ControlCount(); ++I)
        AutomationPanel->Controls(I)->SetEnabled(Enabled);
}

// Reads a whole number and pulls it into Min to Max without a message: with a range of 1 to 12, a
// typed 40 becomes 12. Text that is no number, or one too large for an integer, gives false and
// leaves Value alone. The error has then been shown, so the caller only needs to stop.
bool TOptionsForm::ReadWholeNumber(TOrvEdit* Edit, int Min, int Max, Integer& Value)
{
    try {
        Value = std::clamp(StrToInt(Trim(Edit->Text())), Min, Max);
        return true;
    } catch (const EConvertError& E) {
        // Nothing is stored and nothing typed is lost: the dialog stays open
        // on the field to mend.
        SetModalResult(mrNone);
        // The field may be on a page that is not in front, where it could not take the focus. The
        // walk up through its parents finds the sheet to bring forward.
        for (TWinControl* Parent = Edit->Parent(); Parent != nullptr; Parent = Parent->Parent())
            if (auto* Sheet = dynamic_cast<TTabSheet*>(Parent))
                Pages->SetActivePage(Sheet);
        // Fields on the gift automation page are read even while greyed out, and a disabled
        // control cannot take the focus.
        if (Edit->CanFocus())
            Edit->SetFocus();
        SetActiveControl(Edit);
        // The error is shown here and not thrown again, so OKButtonClick sees a plain false.
        Application()->ShowException(E);
        return false;
    }
}

// The typed numbers come first, because only they can be rejected. The chain stops at the first
// bad one, so the user gets one message at a time, and V is then only partly filled.
bool TOptionsForm::ReadValues(TValues& V)
{
    // The largest 32-bit integer. The goal is thereby limited only by what an integer holds, and
    // may be negative.
    constexpr int Unlimited = 0x7FFFFFFF;
    if (!ReadWholeNumber(MonthlyGoalEdit, -Unlimited, Unlimited, V.MonthlyGoal) ||
        !ReadWholeNumber(ThankRecontinueMonthsEdit, ThankRecontinueMonthsUpDown->Min(),
                         ThankRecontinueMonthsUpDown->Max(), V.ThankRecontinueMonths) ||
        !ReadWholeNumber(ZipPortionEdit, ZipPortionUpDown->Min(), ZipPortionUpDown->Max(), V.ZipPortion))
        return false;
    TOrvZelConnection* Connection = FData->ZelConnection;
    // A box without a selection keeps the value now stored. The period and the two countries below
    // are treated likewise.
    V.FirstDayOfWeek = SelectedID(WeekStartBox, Connection->GetIntProp(skFirstDayOfZelWeek));
    V.OrgName = OrgTextStored(OrgNameBox->Text(), skOrgName);
    V.OrgAbbrev = OrgTextStored(OrgAbbrevBox->Text(), skOrgAbbrev);
    V.AllowInternet = AllowInternetCheck->Checked();
    V.OrvZelPro = OrvZelProCheck->Checked();
    V.AppealsCount = AppealsCountCheck->Checked();
    V.GiftAutomation = GiftAutomationCheck->Checked();
    V.ThankRecontinue = ThankRecontinueCheck->Checked();
    V.ThankExtraGift = ThankExtraGiftCheck->Checked();
    V.ThankLongTermPledge = ThankLongTermPledgeCheck->Checked();
    V.ThankLongTermPledgeMonths =
        SelectedID(ThankLongTermPledgeBox, Connection->GetIntProp(skThankLongTermPledgeMonths));
    V.ThankSpecialGift = ThankSpecialGiftCheck->Checked();
    V.ThankFirstGift = ThankFirstGiftCheck->Checked();
    V.FirstGiftCheckReceived = FirstGiftCheckReceivedCheck->Checked();
    V.DefaultCountryID = SelectedID(DefaultCountryBox, Connection->GetDefaultCountryID());
    V.MailingFromCountryID = SelectedID(MailingFromCountryBox, Connection->GetMailingFromCountryID());
    return true;
}

// Writes V in two stages. The settings in the database go in together or not at all; the
// recalculations and the registry value follow after the commit and cannot undo it. An exception
// from either stage reaches the caller.
void TOptionsForm::StoreValues(const TValues& V)
{
    TOrvZelConnection* Connection = FData->ZelConnection;
    // Both comparisons have to come before the writing, after which the old values could no longer
    // be read.
    const bool AppealsChanged = Connection->GetBoolProp(skAppealsCountTowardPledge) != V.AppealsCount;
    const bool MailingFromChanged = Connection->GetMailingFromCountryID() != V.MailingFromCountryID;

    // Listeners hear of the settings once, after the outcome, so none acts
    // on a value that is taken back.
    TZelDataChangeNotifier Settings(nullptr);
    Settings.SetZelChannel(scProperty);
    Settings.SetOrvConnection(Connection);
    // Every path out of the transaction has to unlock again, or the listeners would hear nothing
    // more through this notifier.
    Settings.LockUpdate();
    Connection->BeginTrans();
    try {
        Connection->SetIntProp(skMonthlySupportGoal, V.MonthlyGoal);
        Connection->SetIntProp(skFirstDayOfZelWeek, V.FirstDayOfWeek);
        Connection->SetStrProp(skOrgName, V.OrgName);
        Connection->SetStrProp(skOrgAbbrev, V.OrgAbbrev);
        Connection->SetBoolProp(skAppealsCountTowardPledge, V.AppealsCount);
        Connection->SetBoolProp(skOrvZel_Pro, V.OrvZelPro);
        Connection->SetBoolProp(skGiftAutomation, V.GiftAutomation);
        Connection->SetBoolProp(skThankRecontinue, V.ThankRecontinue);
        Connection->SetIntProp(skThankRecontinueMonths, V.ThankRecontinueMonths);
        Connection->SetBoolProp(skThankExtraGift, V.ThankExtraGift);
        Connection->SetBoolProp(skThankLongTermPledge, V.ThankLongTermPledge);
        Connection->SetIntProp(skThankLongTermPledgeMonths, V.ThankLongTermPledgeMonths);
        Connection->SetBoolProp(skThankSpecialGift, V.ThankSpecialGift);
        Connection->SetBoolProp(skThankFirstGift, V.ThankFirstGift);
        Connection->SetBoolProp(skFirstGiftCheckReceived, V.FirstGiftCheckReceived);
        Connection->SetIntProp(skRegionZipPortion, V.ZipPortion);
        Connection->SetDefaultCountryID(V.DefaultCountryID);
        // Written only when it differs, under the same condition that starts the recalculation
        // after the commit.
        if (MailingFromChanged)
            Connection->SetMailingFromCountryID(V.MailingFromCountryID);
        Connection->CommitTrans();
    } catch (...) {
        // The failure may have come in the middle of an edit. The unfinished row is dropped before
        // the rollback, provided the table exists, is open and is being edited.
        if (TPropertyTable* Table = Connection->PropLink()->PropertyTable(); Table != nullptr && Table->Active() &&
                                                                             Table->InEditMode())
            Table->Cancel();
        Connection->RollbackTrans();
        // What was cached or read into the settings table during the
        // transaction is gone with it.
        Connection->PropLink()->ResetCachedValues(TDbPropLink::KeepCachePeriod);
        // Closed so that the next use reads the rows as they are after the rollback. Cache and
        // table are both cleared before the unlock, so a listener that reads a setting at once
        // gets the old value.
        Connection->ClosePropertyTable();
        Settings.UnlockUpdate();
        throw;
    }
    // The commit has succeeded, so listeners now read the final values.
    Settings.UnlockUpdate();

    try {
        // The calculated fields depend on the country mail is sent from, and going through them is
        // only worth the time when it has changed.
        if (MailingFromChanged)
            Connection->UpdateCalculatedFields({});
        SetRegUseInternet(HKEY_CURRENT_USER, WideString(InternetKey), WideString(InternetValue), V.AllowInternet);
        // Comes after the write, since it is given the same registry key and value.
        UseWinInet(HKEY_CURRENT_USER, WideString(InternetKey), WideString(InternetValue));
    } catch (...) {
        // The appeals setting is already committed. On another OK it would compare as unchanged
        // and the gift data would never catch up, so it is brought up to date before the error
        // goes on.
        if (AppealsChanged)
            FData->UpdateAllContactGiftData();
        throw;
    }
    // Stands outside the try block, so an error raised here does not start the same update a
    // second time.
    if (AppealsChanged)
        FData->UpdateAllContactGiftData();
}

void TOptionsForm::OKButtonClick(TObject*)
{
    TValues Values;
    // ReadValues has already shown the error and kept the dialog open, and nothing has been
    // written.
    if (!ReadValues(Values))
        return;
    try {
        StoreValues(Values);
    } catch (...) {
        // Nothing is lost: the user may mend the cause and press OK again.
        SetModalResult(mrNone);
        // Thrown on so that the error is still reported; the line above only stops the dialog from
        // closing.
        throw;
    }
}

// Runs Change on the country data and rebuilds both boxes around it. The selections are taken as
// IDs, not positions, so a country picked but not yet stored stays selected even when the new list
// has other rows or another order.
void TOptionsForm::ChangeCountries(const std::function<void(TOrvZelConnection* Connection)>& Change)
{
    // The choices survive the new lists.
    TOrvZelConnection* Connection = FData->ZelConnection;
    // Read before Change runs, because refilling the boxes loses the selection. With nothing
    // selected, the stored country is used.
    const Integer DefaultID = SelectedID(DefaultCountryBox, Connection->GetDefaultCountryID());
    const Integer MailingFromID = SelectedID(MailingFromCountryBox, Connection->GetMailingFromCountryID());
    // If this throws, the boxes keep their present lists and selections.
    Change(Connection);
    FillCountryBoxes();
    SetIntBox(DefaultCountryBox, DefaultID);
    SetIntBox(MailingFromCountryBox, MailingFromID);
}

void TOptionsForm::EditCountryInfoButtonClick(TObject*)
{
    // The table is fetched inside the callback, when the change is about to be made, and not when
    // the button handler starts.
    ChangeCountries(
        [](TOrvZelConnection* Connection) { EditCountryInfo(Connection->GetCountryTable(), Connection); });
}

void TOptionsForm::UpdateCountryInfoButtonClick(TObject*)
{
    WideString FileName;
    // Cancelling the file prompt leaves the countries and both boxes untouched.
    if (!PromptToOpenCsvFile(FileName))
        return;
    // The name is captured by reference, which works because ChangeCountries calls the function
    // before it returns and does not keep it.
    ChangeCountries([&FileName](TOrvZelConnection* Connection) {
        UpdateCountryInfoFromFile(FileName, Connection->GetCountryTable(), Connection);
    });
}

void ShowOptionsForm()
{
    // The form lives on the stack and is gone when the function returns. The modal result is not
    // needed, because OKButtonClick has stored everything by then.
    TOptionsForm Form(nullptr);
    Form.Prepare(ZelData);
    Form.ShowModal();
}
