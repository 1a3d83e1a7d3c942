// The contacts window's pages and its contact commands: the displays and
// fields of the pages, the Contact menu, the dial menu of the "Call Center"
// button, the gift grid's menu, the partner strip's rules and the three
// tool windows.
#include "OrvContactsForm.h"

#include "BigPhoneForm.h"
#include "ContactDetailsForm.h"
#include "ControlInSight.h"
#include "DB.h"
#include "OrgAddressPhoneForm.h"
#include "OrvButtons.h"
#include "OrvContactWebNamePlate.h"
#include "OrvDBLookupComboBoxQV.h"
#include "OrvDataControlBinding.h"
#include "OrvDbCtrls.h"
#include "OrvDbGridQV.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvForms.h"
#include "OrvGiftEditForm.h"
#include "OrvGiftTable.h"
#include "OrvHistoryEditForm.h"
#include "OrvKivAddressEdit.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivAddress.h"
#include "OrvKivEditPhoneFrm.h"
#include "OrvKivGreetingsEdit.h"
#include "OrvKivInternetEdit.h"
#include "OrvKivPhone.h"
#include "OrvKivPhoneEdit.h"
#include "OrvKivPhoneNumber.h"
#include "OrvListTableCombos.h"
#include "OrvMenus.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVRegistry.h"
#include "OrvRegionTable.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "QueuedCalls.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>

namespace {

// The placeholder takes the organisation's abbreviation, filled in by UpdateOrgInfoCaption.
ORV_RESOURCESTRING(OrvContactsFormCommands, SViewOrgInfoCaption, "View %s Info");
ORV_RESOURCESTRING(OrvContactsFormCommands, SDeleteGift, "Are you sure you want to delete this gift?");

// The values are array indexes: into ToolWindowKeys here, and into the Windows arrays of
// ReopenToolWindows and StoreToolWindowsVisible, whose loops run from twBigPhone to twDetails. A
// kind added or moved must be added or moved in all three arrays, in the loop bounds and in the
// switch of OpenToolWindow.
enum TToolWindowKind { twBigPhone, twOrgInfo, twDetails };

// One registry key per tool window, in the order of TToolWindowKind. The same key is handed to
// ShowOrvToolWindow and holds the Visible flag, so renaming one loses the state already stored
// under it.
constexpr const char16_t* ToolWindowKeys[] = {
    u"\\Software\\Orv\\OrvZel\\OrvContactsForm\\BigPhoneForm2",
    u"\\Software\\Orv\\OrvZel\\OrvContactsForm\\OrgAddressPhoneForm2",
    u"\\Software\\Orv\\OrvZel\\OrvContactsForm\\ContactDetailsForm2",
};
constexpr WideStringView VisibleValue = u"Visible";

// The task type of a logged phone call.
constexpr Integer PhoneCallTaskType = 20;
// The phases a deceased contact keeps: the one it already has, or "never ask".
constexpr Integer KeptPhaseWhenDeceased = 90;
constexpr Integer NeverAskPhase = 100;
// The classic horizontal scroll bar's height at 96 pixels per inch.
constexpr int ScrollBarHeightAt96 = 17;

// The phone items sit above the separator and the two fixed items.
constexpr int FixedDialItems = 3;

} // namespace

// Phase 90 stays 90 and 100 stays 100, while 20, for example, becomes 100. A result put in again
// comes back unchanged, which lets DeceasedCheckClick compare input and result to see whether a
// write is needed.
Integer PhaseWhenMarkedDeceased(Integer Phase)
{
    return Phase == KeptPhaseWhenDeceased || Phase == NeverAskPhase ? Phase : NeverAskPhase;
}

// Contact must not be null, and callers check that the group is open first. Without any number the
// result is empty.
std::vector<TDialMenuPhone> DialMenuPhones(IContactTable* Contact)
{
    std::vector<TDialMenuPhone> Phones;
    TPhoneInfo* Info = Contact->GetPhoneInfo();
    for (int Type = 0; Type < PhoneTypeCount; ++Type) {
        // Types without a number are skipped, so a position in the result is not a phone type;
        // that is why each entry carries its own number.
        const WideString Number = Info->GetPhone(Type)->GetQText();
        if (!Number.empty())
            Phones.push_back({GetDescriptionForPhoneType(Type) + u": " + Number, Number});
    }
    return Phones;
}

// ---- the pages ----

namespace {

// Writes the displays on Parent, at any depth, that changed while out of sight.
void UpdateStaleDisplays(TWinControl* Parent)
{
    // A display is tested for before the general windowed control, so it is updated itself and its
    // own children are not walked. Other windowed controls, such as panels, are searched in turn.
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* Control = Parent->Controls(I);
        if (auto* Display = dynamic_cast<TOrvTableRichEditControl*>(Control))
            Display->UpdateInfoIfStale();
        else if (auto* Inner = dynamic_cast<TWinControl*>(Control))
            UpdateStaleDisplays(Inner);
    }
}

} // namespace

// Needs the data module's tables and the components of the form description in place, since panels
// and combos are looked up by name and used directly. A name changed in the description must be
// changed here too.
void TOrvContactsForm::MakePageControls()
{
    // The displays of the Address page are written line by line: behind
    // another page they wait for the page to come into sight, rather than
    // being rewritten at every move for nobody.
    const auto Display = [this](TOrvKivContactDisplay* Control, const WideString& PanelName) {
        Control->SetParent(static_cast<TWinControl*>(FindComponent(PanelName)));
        Control->SetAlign(alClient);
        Control->SetReadOnly(true);
        Control->SetUpdateOnlyInSight(true);
        Control->OnPhoneLinkClick = [this](TObject*, const WideString& Number) {
            MakePhoneCallToContact(ZelData->ZelConnection, Group(), u"OrvZel", Number);
        };
        // The table comes last, when the read-only and in-sight settings are already in force.
        Control->SetOrvTable(ZelData->DisplayContact);
    };
    // The two arrays pair up by index: atHome goes with HomeAddressPanel, atBusiness with
    // BusinessAddressPanel, atOther with OtherAddressPanel.
    const int Addresses[] = {atHome, atBusiness, atOther};
    const WideString AddressPanels[] = {u"HomeAddressPanel", u"BusinessAddressPanel", u"OtherAddressPanel"};
    for (int I = 0; I < 3; ++I) {
        auto* Address = new TOrvContactAddressEdit(this);
        Display(Address, AddressPanels[I]);
        Address->SetAddressType(Addresses[I]);
    }
    auto* Phones = new TOrvContactPhoneEdit(this);
    Phones->OnRequestOrgWindow = [this](TObject*) { ShowOrgInfoWindow(); };
    Display(Phones, u"PhonePanel");
    Display(new TOrvInternetEdit(this), u"InternetPanel");
    Display(new TOrvContactGreetingEdit(this), u"GreetingsPanel");
    NamePlate->OnRequestOrgWindow = [this](TObject*) { ShowOrgInfoWindow(); };
    // The counterpart of SetUpdateOnlyInSight: displays that skipped changes behind another page
    // catch up here. Without it the page could come into sight with an earlier contact's text.
    WhenShown(AddressSheet, [Sheet = AddressSheet] { UpdateStaleDisplays(Sheet); });

    // The lookups write the key of the chosen row of their list.
    const auto List = [this](const WideString& ComboName, TDataSet* Table, const WideString& Field) {
        // This source only supplies the rows to choose from. The field named by Field belongs to
        // the contact, whose source is given for the whole form by BindDataAwareControls below.
        auto* Source = new TDataSource(this);
        Source->SetDataSet(Table);
        auto* Combo = static_cast<TOrvDBLookupComboBoxQV*>(FindComponent(ComboName));
        Combo->SetListSource(Source);
        Combo->SetDataField(Field);
    };
    List(u"ZelPhaseCombo", ZelData->ZelPhase, u"ZelPhaseID");
    List(u"PledgeFrequencyCombo", ZelData->TimeFrame, u"PledgeFrequency");
    List(u"LikelyToGiveCombo", ZelData->LikelyToGive, u"LikelyToGive");
    List(u"FamilySideCombo", ZelData->FamilySide, u"FamilySide");
    List(u"FamilyLevelCombo", ZelData->FamilyLevel, u"FamilyLevel");
    static_cast<TListTableDBComboBox*>(FindComponent(u"RegionCombo"))->SetListTable(ZelData->Region);
    static_cast<TOrvStringContainerDBComboBox*>(FindComponent(u"ChurchCombo"))->SetStringContainer(ZelData->Church);
    static_cast<TOrvStringContainerDBComboBox*>(FindComponent(u"UserStatusCombo"))
        ->SetStringContainer(ZelData->UserStatus);
    BindDataAwareControls(this, ZelData->Contact_DS);
    GiftGrid->SetPopupMenu(static_cast<TPopupMenu*>(FindComponent(u"GiftPopupMenu")));
    // A double click is recognised from the mouse-down's shift state, and only for the left
    // button, so a right double click does not open the gift.
    GiftGrid->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int, int) {
        if (Button == mbLeft && (Shift & ssDouble) != 0)
            GiftGridDblClick(Sender);
    };

    // Moving to another contact, changed data and the table's opening or closing can each alter
    // the phones or whether the contact may be asked, so all three events share one handler. They
    // are set before the table is attached, so that none is missed.
    FCommandsLink = new TOrvTableLink(this);
    FCommandsLink->OnScroll = [this](TObject* Sender) { ContactCommandsChange(Sender); };
    FCommandsLink->OnDataChange = [this](TObject* Sender) { ContactCommandsChange(Sender); };
    FCommandsLink->OnActiveChange = [this](TObject* Sender) { ContactCommandsChange(Sender); };
    FCommandsLink->SetOrvTable(ZelData->DisplayContact);
}

// The Next Ask edit shows only while the contact may be asked; the Call
// menu lists the shown contact's phones.
void TOrvContactsForm::ContactCommandsChange(TObject*)
{
    ShowNextAskEdit();
    // The rebuild must come before the copy, which reads the items of the dial menu.
    RebuildDialMenu();
    CopyDialMenuToCallMenu();
}

void TOrvContactsForm::NeverAskCheckClick(TObject*) { ShowNextAskEdit(); }

// Edit mode is required so that a box ticked merely because a deceased contact came into view
// changes nothing. Clearing the tick leaves the phase as it is; the earlier phase is not kept
// anywhere here.
void TOrvContactsForm::DeceasedCheckClick(TObject*)
{
    if (!GroupOpen() || !Group()->InEditMode() || !DeceasedCheck->Checked())
        return;
    const Integer Phase = Group()->GetQZelPhaseID();
    if (PhaseWhenMarkedDeceased(Phase) != Phase)
        Group()->FieldByName(u"ZelPhaseID")->SetAsInteger(PhaseWhenMarkedDeceased(Phase));
}

void TOrvContactsForm::ReferredByLabelClick(TObject*)
{
    if (GroupOpen())
        Group()->PickReferrer();
}

// The rightmost edge of the controls decides whether a scroll bar is needed, and the strip then
// grows by its height so that the bar does not cover them. At 96 pixels per inch that adds 17, at
// 144 it adds 17 * 144 / 96 = 25, rounded down. Starting from FZelStripHeight rather than the
// current height keeps repeated calls from adding up.
void TOrvContactsForm::ZelStripPanelResize(TObject*)
{
    int Right = 0;
    for (int I = 0; I < ZelStripScrollBox->ControlCount(); ++I) {
        TControl* Control = ZelStripScrollBox->Controls(I);
        Right = std::max(Right, Control->Left() + Control->Width());
    }
    const bool NeedsScrollBar = Right > ZelStripScrollBox->ClientWidth();
    const int Height = FZelStripHeight + (NeedsScrollBar ? ScrollBarHeightAt96 * ScreenPixelsPerInch / 96 : 0);
    // Setting the height resizes the very panel this handler serves; the comparison stops it from
    // setting the same height over and over.
    if (ZelStripPanel->Height() != Height)
        ZelStripPanel->SetHeight(Height);
}

void TOrvContactsForm::EditContactButtonClick(TObject*)
{
    if (GroupOpen())
        EditContactForm(Group());
}

// ---- the gift grid ----

void TOrvContactsForm::GiftMenuPopup(TObject*)
{
    // The edit and delete handlers repeat this test, because a double click on the grid reaches
    // EditGiftItemClick without the menu having opened.
    const bool HasGifts = ZelData->ContactGift->Active() && !ZelData->ContactGift->IsEmpty();
    static_cast<TMenuItem*>(FindComponent(u"EditGiftItem"))->SetEnabled(HasGifts);
    static_cast<TMenuItem*>(FindComponent(u"DeleteGiftItem"))->SetEnabled(HasGifts);
}

void TOrvContactsForm::EditGiftItemClick(TObject*)
{
    if (!ZelData->ContactGift->Active() || ZelData->ContactGift->IsEmpty())
        return;
    // The contact's pending changes are posted before the gift dialog opens, and only once it is
    // certain that there is a gift to edit.
    ZelData->PostContact(Group());
    EditThisGift(ZelData->ContactGift, ZelData->Appeal, ZelData->Organization, true);
}

void TOrvContactsForm::GiftGridDblClick(TObject* Sender) { EditGiftItemClick(Sender); }

// Needs an open group but no existing gift. The new gift is tied to the shown contact by its key
// and goes through the Gift table, not through ContactGift.
void TOrvContactsForm::AddGiftItemClick(TObject*)
{
    if (!GroupOpen())
        return;
    ZelData->PostContact(Group());
    PromptForNewGift(Group()->GetQID(), ZelData->Gift, ZelData->Appeal, ZelData->Organization);
}

void TOrvContactsForm::DeleteGiftItemClick(TObject*)
{
    if (!ZelData->ContactGift->Active() || ZelData->ContactGift->IsEmpty())
        return;
    // No, Cancel and closing the box all keep the gift. The question comes before the post, so a
    // refusal also leaves the contact's unsaved changes pending.
    if (WideMessageDlg(WideLoadResString(&SDeleteGift), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    ZelData->PostContact(Group());
    ZelData->ContactGift->Delete();
}

// ---- the contact menu ----

void TOrvContactsForm::SendEmailItemClick(TObject*)
{
    if (GroupOpen())
        Group()->SendEmail();
}

void TOrvContactsForm::DeleteContactItemClick(TObject*)
{
    if (GroupOpen())
        Group()->Delete();
}

// ---- the dial menu ----

void TOrvContactsForm::CallCenterButtonClick(TObject*) { PopupMenuForButton(DialPopupMenu, CallCenterButton); }

void TOrvContactsForm::DialMenuPopup(TObject*) { RebuildDialMenu(); }

// Replaces the phone items at the top and leaves the last FixedDialItems entries alone. With two
// phones the menu has five items.
void TOrvContactsForm::RebuildDialMenu()
{
    TMenuItem* Items = DialPopupMenu->Items();
    // A deleted item takes itself out of its parent menu, so the next one moves to index 0 and the
    // loop ends at the fixed items.
    while (Items->Count() > FixedDialItems)
        delete Items->Items(0);
    // Checked only after the old items are gone, so a closed group leaves no phones of an earlier
    // contact behind.
    if (!GroupOpen())
        return;
    const std::vector<TDialMenuPhone> Phones = DialMenuPhones(Group());
    // Each item is inserted at the top, so walking backwards restores the phone-type order: for A
    // and B, B goes in first and A then lands above it.
    for (auto Phone = Phones.rbegin(); Phone != Phones.rend(); ++Phone) {
        auto* Item = new TOrvMenuItem(this);
        Item->SetCaption(Phone->Caption);
        // The hint carries the bare number to DialPhoneItemClick, which dials it; the caption has
        // the phone type in front.
        Item->SetHint(Phone->Number);
        Item->OnClick = [this](TObject* Sender) { DialPhoneItemClick(Sender); };
        Items->Insert(0, Item);
    }
}

void TOrvContactsForm::CopyDialMenuToCallMenu()
{
    // Unchanged phones leave the menu bar as it is.
    TMenuItem* Source = DialPopupMenu->Items();
    // Caption and hint together decide whether an item is unchanged. On the first call an empty
    // Call menu differs in count, so it gets filled.
    bool Same = CallMenu->Count() == Source->Count();
    for (int I = 0; Same && I < Source->Count(); ++I)
        Same = CallMenu->Items(I)->Caption() == Source->Items(I)->Caption() &&
               CallMenu->Items(I)->Hint() == Source->Items(I)->Hint();
    if (Same)
        return;
    while (CallMenu->Count() > 0)
        delete CallMenu->Items(0);
    for (int I = 0; I < Source->Count(); ++I) {
        TMenuItem* From = Source->Items(I);
        auto* Item = new TOrvMenuItem(this);
        Item->SetCaption(From->Caption());
        Item->SetHint(From->Hint());
        // The copied handler works for the copy because DialPhoneItemClick reads the number from
        // the item that was clicked, and the copy has the same hint.
        Item->OnClick = From->OnClick;
        CallMenu->Add(Item);
    }
}

void TOrvContactsForm::DialPhoneItemClick(TObject* Sender)
{
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (Item == nullptr || !GroupOpen())
        return;
    MakePhoneCallToContact(ZelData->ZelConnection, Group(), u"OrvZel", Item->Hint());
}

void TOrvContactsForm::LogCallItemClick(TObject*)
{
    if (!GroupOpen())
        return;
    ZelData->PostContact(Group());
    PromptLogHistoryForContact(ZelData->ZelConnection, Group()->GetQID(), PhoneCallTaskType);
}

void TOrvContactsForm::EditPhoneNumbersItemClick(TObject*)
{
    if (GroupOpen())
        EditContactPhoneForm(Group());
}

// ---- the tool windows ----

void TOrvContactsForm::OpenToolWindow(TCustomForm*& Window, int Kind)
{
    const WideString Key = ToolWindowKeys[Kind];
    switch (Kind) {
    case twBigPhone: ShowOrvToolWindow<TBigPhoneForm>(this, Window, Key); break;
    case twOrgInfo: ShowOrvToolWindow<TOrgAddressPhoneForm>(this, Window, Key); break;
    default: ShowOrvToolWindow<TContactDetailsForm>(this, Window, Key); break;
    }
}

// Visibility decides, not whether the pointer is set, so a window that exists but is hidden gets
// shown.
void TOrvContactsForm::ToggleToolWindow(TCustomForm*& Window, int Kind)
{
    if (ToolWindowIsVisible(Window))
        Window->Close();
    else
        OpenToolWindow(Window, Kind);
}

void TOrvContactsForm::ViewBigPhoneItemClick(TObject*) { ToggleToolWindow(BigPhoneWindow, twBigPhone); }

void TOrvContactsForm::ViewOrgInfoItemClick(TObject*) { ToggleToolWindow(OrgInfoWindow, twOrgInfo); }

void TOrvContactsForm::ViewDetailsItemClick(TObject*) { ToggleToolWindow(DetailsWindow, twDetails); }

// Unlike the menu item this never closes the window, so a click on the account label while it is
// open leaves it open.
void TOrvContactsForm::ShowOrgInfoWindow() { OpenToolWindow(OrgInfoWindow, twOrgInfo); }

void TOrvContactsForm::AccountLabelClick(TObject*) { ShowOrgInfoWindow(); }

void TOrvContactsForm::UpdateOrgInfoCaption()
{
    ViewOrgInfoItem->SetCaption(
        WideFormat(WideLoadResString(&SViewOrgInfoCaption), {ZelData->ZelConnection->GetStrProp(skOrgAbbrev)}));
}

// Opened once the window that opens this one is done coming forward, so
// that they float over it rather than behind it.
void TOrvContactsForm::ReopenToolWindows()
{
    // The flags are read now and only the opening is queued. A missing flag counts as false, so
    // nothing opens before a first state has been stored.
    std::vector<int> Kinds;
    for (int Kind = twBigPhone; Kind <= twDetails; ++Kind) {
        TOrvRegistryQV Registry;
        Registry.GotoKey(ToolWindowKeys[Kind], true);
        if (Registry.ReadBoolDef(WideString(VisibleValue), false))
            Kinds.push_back(Kind);
    }
    if (Kinds.empty())
        return;
    // The list is captured by copy because the local one is gone when the call runs. The handle is
    // cleared first, so that StoreToolWindowsVisible does not cancel a call that has already run.
    FReopenCall = QueueCall([this, Kinds] {
        FReopenCall = 0;
        // Addresses of the fields, in the order of TToolWindowKind, so that OpenToolWindow works
        // on the fields themselves.
        TCustomForm** Windows[] = {&BigPhoneWindow, &OrgInfoWindow, &DetailsWindow};
        for (int Kind : Kinds)
            OpenToolWindow(*Windows[Kind], Kind);
    });
}

// Must run while the tool windows are still in the state to be remembered. False is written as
// well as true, so a window the user closed stays closed next time.
void TOrvContactsForm::StoreToolWindowsVisible()
{
    // The queued call holds a pointer to this form and must not run once the form is gone.
    if (FReopenCall != 0)
        CancelQueuedCall(FReopenCall);
    TCustomForm* Windows[] = {BigPhoneWindow, OrgInfoWindow, DetailsWindow};
    for (int Kind = twBigPhone; Kind <= twDetails; ++Kind) {
        TOrvRegistryQV Registry;
        Registry.GotoKey(ToolWindowKeys[Kind], true);
        Registry.WriteBool(WideString(VisibleValue), ToolWindowIsVisible(Windows[Kind]));
    }
}

void ShowContactOrgAddressWindow()
{
    if (ContactsForm == nullptr)
        return;
    // The contacts window comes forward first and the tool window opens after it, so that it ends
    // up in front.
    ShowContactsForm();
    static_cast<TOrvContactsForm*>(ContactsForm)->ShowOrgInfoWindow();
}
