// The contacts window: the MDI child in which the user works through the
// current group one contact at a time. A list of the group on the left, the
// shown contact's summary (partner status, giving figures, account) on top,
// the contact's pages below, and the "Contact", "&Group" and "&Lookup" menus,
// which join the main window's menu bar between View and Tools while the
// window is active.
//
// Invariants:
//  - There is at most one contacts window; ContactsForm holds it and is
//    cleared when it is freed.
//  - The list and the header mirror the data module's current group
//    (ZelData->DisplayContact) through ContactLink; the window keeps no
//    contact data besides the list's lines, whose objects are contact keys.
#pragma once

#include "Currency.h"
#include "OrvMdiForms.h"
#include "OrvQVUtils.h"

#include <vector>

class TDBFixedFontRichEdit;
class TDBJPEGImage;
class TDBPictureStrip;
class TOrvAction;
class TOrvActionList;
class TOrvComboBox;
class TOrvContactGiftChart;
class TOrvContactWebNamePlate;
class TOrvEdit;
class TOrvRadioButton;
class TOrvUpDown;
class TOrvDataSetCancel;
class TOrvDataSetFirst;
class TOrvDataSetLast;
class TOrvDataSetNext;
class TOrvDataSetPrior;
class TOrvDBCheckBox;
class TOrvDBEdit;
class TOrvScrollBox;
class TOrvDbGridQV;
class TOrvFilteredContactLink;
class TOrvFilteredContactTable;
class TOrvLabel;
class TOrvListBox;
class TOrvMainMenu;
class TOrvMenuItem;
class TOrvPageControl;
class TOrvPanel;
class TOrvPopupMenu;
class TOrvShape;
class TOrvSpeedButton;
class TOrvSplitter;
class TOrvTabSheet;
class TOrvTableLink;
class TRTFEditPanel;
class TZelDataChangeNotifier;

// What the header says of a contact's giving, and the colour of its shape.
struct TPartnerStatus {
    WideString Text;
    TColor Color = 0;
};

// The partner status of a contact: KnownUntil is the day up to which gifts
// are known, Today the current day; GoodUntil 0 means none.
TPartnerStatus GetPartnerStatus(Currency MonthlyPledge, bool PledgeReceived, TOrvDate GoodUntil,
                                TOrvDate LastGiftDate, TOrvDate KnownUntil, TOrvDate Today);

class IContactTable;

// A phone of the dial menu: "<phone type>: <number>", and the number dialled.
struct TDialMenuPhone {
    WideString Caption;
    WideString Number;
};
// The contact's phones that have a number, in phone-type order.
std::vector<TDialMenuPhone> DialMenuPhones(IContactTable* Contact);
// The phase of a contact ticked deceased: 100 ("never ask") unless it is
// 90 or 100 already.
Integer PhaseWhenMarkedDeceased(Integer Phase);

class TOrvContactsForm : public TOrvMdiChildForm {
public:
    explicit TOrvContactsForm(TComponent* AOwner);
    ~TOrvContactsForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- following the current group ----
    void ContactLinkGroupChange(TObject* Sender);
    void ContactLinkScroll(TObject* Sender);
    void ContactLinkContactFileAsChange(TObject* Sender);
    void PropChangeNotifierDataChange(TObject* Sender);
    void FavoriteLinkDataChange(TObject* Sender);

    // ---- the list ----
    bool ContactListShown() const;
    void ShowContactList(bool Show);
    void ContactListBoxClick(TObject* Sender);
    void ContactListBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ListCloseButtonClick(TObject* Sender);
    void ContactListToggleActionExecute(TObject* Sender);
    void ContactListToggleActionUpdate(TObject* Sender);

    // ---- navigation ----
    void PriorActionExecute(TObject* Sender);
    void NextActionExecute(TObject* Sender);
    void NewContactActionExecute(TObject* Sender);
    void SummaryLabelClick(TObject* Sender);
    void NamePlatePanelResize(TObject* Sender);
    void StatusShapeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---- group menu ----
    void GroupFieldChangeItemClick(TObject* Sender);
    void GroupDeleteItemClick(TObject* Sender);
    // The shown contact, or every contact of the group in its order, into the address book.
    void SendContactToOutlookClick(TObject* Sender);
    void SendGroupToOutlookClick(TObject* Sender);
    void GroupScheduleTaskItemClick(TObject* Sender);
    void GroupLogHistoryItemClick(TObject* Sender);

    // ---- contact menu: one item per task type ----
    void TaskTypeLinkChange(TObject* Sender);
    void ScheduleTaskItemClick(TObject* Sender);
    void LogHistoryItemClick(TObject* Sender);

    // ---- lookup menu ----
    void AddLookupToFavoritesItemClick(TObject* Sender);
    void FavoriteItemClick(TObject* Sender);
    void LookupMeItemClick(TObject* Sender);
    void LookupThisContactItemClick(TObject* Sender);
    void LookupEveryoneItemClick(TObject* Sender);
    // The lookup dialog on the item's page, or on its field of the By Field page.
    void LookupPageItemClick(TObject* Sender);
    void LookupFieldItemClick(TObject* Sender);

    // ---- the gift chart of the Zel page ----
    void ChartModeClick(TObject* Sender);
    void ChartBlocksEditChange(TObject* Sender);
    void ChartBlockSizeComboChange(TObject* Sender);
    void ChartPanelResize(TObject* Sender);

    // ---- pictures, notes, next ask, referrals ----
    void AddPictureItemClick(TObject* Sender);
    // Asks first: a deleted picture cannot be brought back.
    void DeletePictureItemClick(TObject* Sender);
    // The picker for the next-ask date; OK puts the contact into edit.
    void NextAskLabelClick(TObject* Sender);
    // The Next Ask date shows only while the contact may be asked.
    void ShowNextAskEdit();
    void AddReferralsItemClick(TObject* Sender);

    // ---- the window ----
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormActivate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    // ---- tool windows ----
    // Each closes when it is open, else opens.
    void ViewBigPhoneItemClick(TObject* Sender);
    void ViewOrgInfoItemClick(TObject* Sender);
    void ViewDetailsItemClick(TObject* Sender);
    // Opens the organisation-information window (the account label, the
    // displays' requests for the organisation's records).
    void ShowOrgInfoWindow();
    void AccountLabelClick(TObject* Sender);
    TCustomForm* BigPhoneWindow = nullptr;
    TCustomForm* OrgInfoWindow = nullptr;
    TCustomForm* DetailsWindow = nullptr;

    // ---- contact commands ----
    void SendEmailItemClick(TObject* Sender);
    void DeleteContactItemClick(TObject* Sender);
    void EditContactButtonClick(TObject* Sender);
    void CallCenterButtonClick(TObject* Sender);
    void DialMenuPopup(TObject* Sender);
    void DialPhoneItemClick(TObject* Sender);
    void LogCallItemClick(TObject* Sender);
    void EditPhoneNumbersItemClick(TObject* Sender);
    void ReferredByLabelClick(TObject* Sender);
    void NeverAskCheckClick(TObject* Sender);
    void DeceasedCheckClick(TObject* Sender);
    void GiftMenuPopup(TObject* Sender);
    void EditGiftItemClick(TObject* Sender);
    void AddGiftItemClick(TObject* Sender);
    void DeleteGiftItemClick(TObject* Sender);
    void GiftGridDblClick(TObject* Sender);
    void ZelStripPanelResize(TObject* Sender);
    // The dial menu of the "Call Center" button, and its copy "Call" in the Contact menu.
    TOrvPopupMenu* DialPopupMenu = nullptr;
    TOrvMenuItem* CallMenu = nullptr;
    TOrvMenuItem* ViewOrgInfoItem = nullptr;
    TOrvSpeedButton* CallCenterButton = nullptr;
    TOrvDBEdit* NextAskEdit = nullptr;
    TOrvDBCheckBox* NeverAskCheck = nullptr;
    TOrvDBCheckBox* DeceasedCheck = nullptr;
    TOrvScrollBox* ZelStripScrollBox = nullptr;

    // The height of the partner strip of the Zel page, fixed at creation.
    int ZelStripHeight() const { return FZelStripHeight; }

    // The components of the form description that code reaches.
    TOrvPanel* ListPanel = nullptr;
    TOrvPanel* ListCaptionPanel = nullptr;
    TOrvSpeedButton* ListCloseButton = nullptr;
    TOrvListBox* ContactListBox = nullptr;
    TOrvSplitter* ListSplitter = nullptr;
    TOrvPanel* HeaderPanel = nullptr;
    // Holds the contact's name plate.
    TOrvPanel* NamePlatePanel = nullptr;
    TOrvContactWebNamePlate* NamePlate = nullptr;
    TOrvLabel* FrequencyLabel = nullptr;
    TOrvLabel* PartnerStatusLabel = nullptr;
    TOrvLabel* AverageLabel = nullptr;
    TOrvLabel* AccountLabel = nullptr;
    TOrvLabel* AppealsSinceLastGiftLabel = nullptr;
    TOrvShape* StatusShape = nullptr;
    // A panel: its caption sits in the middle of the tool bar's row.
    TOrvPanel* PositionLabel = nullptr;
    TOrvPageControl* ContactPages = nullptr;
    TOrvTabSheet* AddressSheet = nullptr;
    TOrvTabSheet* ZelSheet = nullptr;
    TOrvPanel* ZelStripPanel = nullptr;
    TOrvLabel* ReferredByLabel = nullptr;
    TOrvPanel* GiftGridPanel = nullptr;
    TOrvDbGridQV* GiftGrid = nullptr;
    TOrvPanel* ChartPanel = nullptr;
    TOrvPanel* ChartControlPanel = nullptr;
    TOrvRadioButton* ChartIndividualRadio = nullptr;
    TOrvRadioButton* ChartGroupRadio = nullptr;
    TOrvEdit* ChartBlocksEdit = nullptr;
    TOrvUpDown* ChartBlocksSpin = nullptr;
    TOrvComboBox* ChartBlockSizeCombo = nullptr;
    TOrvLabel* VerseLabel = nullptr;
    TOrvContactGiftChart* GiftChart = nullptr;
    TOrvActionList* ContactActionList = nullptr;
    TOrvDataSetFirst* FirstAction = nullptr;
    TOrvDataSetPrior* PriorAction = nullptr;
    TOrvDataSetNext* NextAction = nullptr;
    TOrvDataSetLast* LastAction = nullptr;
    TOrvDataSetCancel* CancelChangesAction = nullptr;
    TOrvAction* ContactListToggleAction = nullptr;
    TOrvMainMenu* ContactsMenu = nullptr;
    TOrvMenuItem* LookupFavoritesMenu = nullptr;
    TOrvMenuItem* ScheduleTaskMenu = nullptr;
    TOrvMenuItem* LogHistoryMenu = nullptr;
    TOrvPopupMenu* ListPopupMenu = nullptr;
    TDBJPEGImage* HeaderPicture = nullptr;
    TDBPictureStrip* PhotoStrip = nullptr;
    TOrvPopupMenu* PicturePopupMenu = nullptr;
    TRTFEditPanel* NotesFormatPanel = nullptr;
    TDBFixedFontRichEdit* NotesEdit = nullptr;
    TDBFixedFontRichEdit* NotesMemo = nullptr;
    TOrvLabel* NextAskLabel = nullptr;

    TOrvFilteredContactLink* ContactLink = nullptr;
    TZelDataChangeNotifier* PropChangeNotifier = nullptr;
    TOrvTableLink* FavoriteLink = nullptr;
    TOrvTableLink* TaskTypeLink = nullptr;

private:
    TOrvFilteredContactTable* Group() const;
    bool GroupOpen() const;
    void FillContactList();
    void ClearSummary();
    void ShowSummary();
    void SetStatusPanels(const WideString& Description, const WideString& Count);
    // Replaces the group with Where in FileAs order.
    void ReplaceGroup(const WideString& Description, const WideString& Where, const WideString& OrderBy);
    // Selects the line of the contact, or none.
    void SelectContactLine(Integer ID);
    int LineOfContact(Integer ID);
    void ShowZelPage();
    void ColorHeader();
    void MakeNamePlate();
    void BindPicturesNotesAndNextAsk();

    // The pages' displays and lookups, bound to the data module's tables.
    void MakePageControls();
    void ConnectPageControls();
    // The phones of the shown contact at the top of the dial menu, and the
    // menu copied into "Call".
    void RebuildDialMenu();
    void CopyDialMenuToCallMenu();
    void ContactCommandsChange(TObject* Sender);
    void UpdateOrgInfoCaption();
    void ToggleToolWindow(TCustomForm*& Window, int Kind);
    void OpenToolWindow(TCustomForm*& Window, int Kind);
    void ReopenToolWindows();
    void StoreToolWindowsVisible();
    TOrvTableLink* FCommandsLink = nullptr;
    // The queued reopening of the tool windows, 0 when none is pending.
    Cardinal FReopenCall = 0;

    int FZelStripHeight = 0;
    bool FSuspendListClick = false;
};

// The single contacts window, nullptr while there is none.
extern TCustomForm* ContactsForm;

// Opens the contacts window or brings it forward; true when it was created now.
bool ShowContactsForm();
// Whether the contacts window exists and is the main window's active MDI child.
bool ContactsFormIsActive();
// Whether the contacts window exists and shows its list.
bool ContactListVisible();
// "Hide Contact List" while the list is visible, else "Show Contact List".
WideString ContactListToggleHint();
// The contacts window's shown contact, or its group, into the address book;
// nothing without a contacts window.
void SendShownContactToOutlook();
void SendShownGroupToOutlook();
// Show or hide the list of the contacts window; nothing without one.
void ShowContactList();
void HideContactList();
// When the contacts window exists: brings it forward and opens its
// organisation-information window.
void ShowContactOrgAddressWindow();
