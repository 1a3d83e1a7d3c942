/*
 * Drives the contacts window: a list of the current group's names beside a header and pages that
 * show one contact. The shared tables in ZelData hold the state, and table links carry it to the
 * window: a group change refills the list and then runs the scroll handler, which selects the
 * contact's line and redraws the summary. A click in the list goes the other way and moves the
 * table, whose events update the rest. Several menu handlers post the contact before handing it or
 * its group to another dialog. Free functions near the end act on the one window held in
 * ContactsForm.
 */
#include "OrvContactsForm.h"

#include "AddRefFrm.h"
#include "ClassRegistry.h"
#include "Clock.h"
#include "ContactsDetailPages.h"
#include "EasyOutlookSyncLaunchUtils.h"
#include "IntegerText.h"
#include "OrvActnList.h"
#include "OrvButtons.h"
#include "OrvClasses.h"
#include "OrvContactGiftChart.h"
#include "OrvContactWebNamePlate.h"
#include "OrvCommonControls.h"
#include "OrvDBActns.h"
#include "OrvDataSetUtils.h"
#include "DBJPEGImage.h"
#include "DBLinkRichEdit.h"
#include "DBPictureStrip.h"
#include "OrvDateCurrency.h"
#include "OrvDBLookupComboBoxQV.h"
#include "OrvDbCtrls.h"
#include "OrvPictureTable.h"
#include "OrvQVListObjects.h"
#include "RTFEditPanl.h"
#include "SelectDateTimeFrm.h"
#include "OrvDbGridQV.h"
#include "OrvForms.h"
#include "OrvListTableCombos.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvHistoryEditForm.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivNameInfo.h"
#include "OrvMenus.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTableFieldChangeForm.h"
#include "OrvTaskEditForm.h"
#include "OrvZelImages.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <algorithm>
#include <cstdint>

// Null while there is no contacts window; the free functions near the end test it before they
// reach for the window.
TCustomForm* ContactsForm = nullptr;

namespace {

// The placeholders must agree in number, order and kind with the arguments given to WideFormat:
// SPositionOf takes two integers, SNoAccount one string. A translated text has to keep them.
ORV_RESOURCESTRING(OrvContactsForm, STotal, "Total");
ORV_RESOURCESTRING(OrvContactsForm, SPositionOf, "%d of %d");
ORV_RESOURCESTRING(OrvContactsForm, SMe, "Me");
ORV_RESOURCESTRING(OrvContactsForm, SSaveChanges, "Would you like to save changes?");
ORV_RESOURCESTRING(OrvContactsForm, SNoGiftsYet, "No gifts yet");
ORV_RESOURCESTRING(OrvContactsForm, SCurrent, "Current");
ORV_RESOURCESTRING(OrvContactsForm, SBehind, "Behind (%d days)");
ORV_RESOURCESTRING(OrvContactsForm, SLate, "Late (%d days)");
ORV_RESOURCESTRING(OrvContactsForm, SRecentGift, "Recent gift");
ORV_RESOURCESTRING(OrvContactsForm, SNoRecentGifts, "No recent gifts");
ORV_RESOURCESTRING(OrvContactsForm, SAverage, "Ave: $%d/mo");
ORV_RESOURCESTRING(OrvContactsForm, SNoAccount, "No %s Account");
ORV_RESOURCESTRING(OrvContactsForm, SAppealsSinceLastGift, "Appeals Since Last Gift: %d");
ORV_RESOURCESTRING(OrvContactsForm, SViewOrgInfo, "View %s Info");
ORV_RESOURCESTRING(OrvContactsForm, SHideContactList, "Hide Contact List");
ORV_RESOURCESTRING(OrvContactsForm, SShowContactList, "Show Contact List");
ORV_RESOURCESTRING(OrvContactsForm, SDeleteGroupQuestion, "Are you sure you want to delete all %d contacts in this group?");
ORV_RESOURCESTRING(OrvContactsForm, SDeleteGroupTitle, "Do you want to delete this group?");
ORV_RESOURCESTRING(OrvContactsForm, SDeleteGroupPrompt, "To confirm, type %s in all caps:");
ORV_RESOURCESTRING(OrvContactsForm, SDeletingGroup, "Deleting contacts in this group.");
ORV_RESOURCESTRING(OrvContactsForm, SAddToFavorites, "Add to favorites");
ORV_RESOURCESTRING(OrvContactsForm, SFavoriteNamePrompt, "Please enter a name for this lookup:");
ORV_RESOURCESTRING(OrvContactsForm, SDeletePicture, "Are you sure you want to delete this picture?");
ORV_RESOURCESTRING(OrvContactsForm, SFavoriteNameMissing,
                   "You must enter a name for the lookup if you wish to add it to your favorites.");
ORV_RESOURCESTRING(OrvContactsForm, SChartMonths, "month(s)");
ORV_RESOURCESTRING(OrvContactsForm, SChartQuarters, "quarter(s)");
ORV_RESOURCESTRING(OrvContactsForm, SChartYears, "year(s)");

constexpr WideStringView PlacementKey = u"\\Software\\Orv\\OrvZel\\OrvContactsForm";
// Compared with the typed text exactly, capitals included, and also put into the prompt, so the
// question and the test cannot drift apart.
constexpr WideStringView GroupDeleteWord = u"DELETE";
// Serves both as the order given to new lookups and as the text FillContactList compares with the
// group's order to decide whether the list box sorts itself.
constexpr WideStringView FileAsOrder = u"FileAs";
// The header's colour where the system draws no visual themes.
constexpr TColor ClassicHeaderColor = 0xDFDFDF;
// Colour values run blue, green, red from the high byte down, so 0xFFFF00 is full blue and green
// without red.
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clPurple = 0x800080;
// The key of the contact that stands for the user; LookupMeItemClick builds its filter from it.
constexpr Integer OwnContactID = 1;

// Makes the control classes known by name before the form description is read, as the loader has
// to create them from their names. The static initialiser runs the whole chain of calls on the
// first call and not again, however many windows are opened; the closing true merely gives the
// comma expression a value to store.
void RegisterContactsFormClasses()
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvCommonControlClasses(),
         RegisterOrvButtonClasses(), RegisterOrvMenuClasses(), RegisterOrvActionClasses(),
         RegisterOrvDataSetActionClasses(), RegisterOrvDBGridClasses(),
         RegisterOrvZelImageListClass(), RegisterClasses({&TOrvDbGridQV::StaticClassInfo()}),
         RegisterOrvContactGiftChartClasses(),
         RegisterOrvDbControlClasses(), RegisterOrvFormClasses(),
         RegisterClasses({&TOrvDBLookupComboBoxQV::StaticClassInfo(), &TListTableDBComboBox::StaticClassInfo(),
                          &TOrvStringContainerDBComboBox::StaticClassInfo()}),
         RegisterDBJPEGImageClass(), RegisterDBPictureStripClass(),
         RegisterDBFixedFontRichEditClass(),
         RegisterClasses({&TRTFEditPanel::StaticClassInfo()}), true);
    (void)Registered;
}

// A whole number of currency units, halves to even.
Int64 RoundCurrency(Currency Value)
{
    // Currency is held as an integer count of ten-thousandths, so the rounding stays in whole
    // numbers and no binary fraction can tip a half the wrong way. Division truncates towards
    // zero, hence Step carries the sign: 2.5 is 25000, giving Whole 2 and Twice 10000, and stays 2
    // because 2 is even; 3.5 becomes 4, and -3.5 becomes -4.
    const Int64 Raw = Value.Raw();
    Int64 Whole = Raw / 10000;
    const Int64 Rest = Raw % 10000;
    const Int64 Step = Raw < 0 ? -1 : 1;
    const Int64 Twice = (Rest < 0 ? -Rest : Rest) * 2;
    if (Twice > 10000 || (Twice == 10000 && Whole % 2 != 0))
        Whole += Step;
    return Whole;
}

// The description of a list row, empty when the key has none.
WideString ListDescription(TOrvListTable* Table, Integer ID)
{
    // A closed table is never searched: the test of Active comes first, and the description is
    // read only after GotoID has found the row.
    return Table->Active() && Table->GotoID(ID) ? Table->GetQDesc() : WideString();
}

} // namespace

// Picks the status text and its colour. A contact with a monthly pledge is judged by how far
// GoodUntil lags behind KnownUntil; one without is judged only by the date of the last gift, and
// Today matters in that case alone. The tests run from the mildest case to the worst, so their
// order sets the limits.
TPartnerStatus GetPartnerStatus(Currency MonthlyPledge, bool PledgeReceived, TOrvDate GoodUntil,
                                TOrvDate LastGiftDate, TOrvDate KnownUntil, TOrvDate Today)
{
    if (MonthlyPledge > Currency()) {
        // A GoodUntil of 0 means no date; without this test the subtraction below would report a
        // lateness of many thousand days.
        if (!PledgeReceived || GoodUntil == 0)
            return {WideLoadResString(&SNoGiftsYet), clAqua};
        // Negative for a gift paid ahead: current all the same.
        const int DaysBehind = KnownUntil - GoodUntil;
        // The limits are uneven: 29 days is still current, 30 to 60 days is behind and yellow, 61
        // days is late and red. A lag of 45 days reads "Behind (45 days)".
        if (DaysBehind < 30)
            return {WideLoadResString(&SCurrent), clLime};
        if (DaysBehind <= 60)
            return {WideFormat(WideLoadResString(&SBehind), {DaysBehind}), clYellow};
        return {WideFormat(WideLoadResString(&SLate), {DaysBehind}), clRed};
    }
    // The comparison is strict, so a gift exactly six months old no longer counts as recent. A
    // last gift date of 0 falls through to the grey status as well.
    if (LastGiftDate > DIncMonth(Today, -6))
        return {WideLoadResString(&SRecentGift), clPurple};
    return {WideLoadResString(&SNoRecentGifts), clGray};
}

// ---- the window ----

TOrvContactsForm::TOrvContactsForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner, TDeferLoad{})
{
    // Has to come before the form is built on the next line, since the description names these
    // classes. The base constructor was told to defer loading, so the controls used below exist
    // only after ConstructBaseClassForm.
    RegisterContactsFormClasses();
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    for (TDataSetAction* Action : std::initializer_list<TDataSetAction*>{FirstAction, PriorAction, NextAction,
                                                                         LastAction, CancelChangesAction})
        Action->SetDataSource(ZelData->Contact_DS);
    GiftGrid->SetDataSource(ZelData->Gift_DS);
    // The order of the three entries is the index that ChartBlockSizeComboChange turns into 1, 3
    // or 12 months; a change here needs the same change there.
    for (const TResStringRec* Kind : {&SChartMonths, &SChartQuarters, &SChartYears})
        ChartBlockSizeCombo->Items()->Add(WideLoadResString(Kind));
    ChartBlockSizeCombo->SetItemIndex(0);
    GiftChart->SetGiftTable(ZelData->ContactGift);
    GiftChart->SetContactTable(ZelData->DisplayContact);
    ContactPages->SetActivePage(AddressSheet);
    // Scales the designed 100 pixels to the screen: 100 at 96 dots per inch, 125 at 120, 150 at
    // 144.
    FZelStripHeight = ScreenPixelsPerInch * 100 / 96;
    ColorHeader();
    ZelStripPanel->SetHeight(FZelStripHeight);
    MakeNamePlate();
    // The pictures take their own source first: the pages' controls bind
    // whatever is left to the contact.
    BindPicturesNotesAndNextAsk();
    MakePageControls();
    // Must be set before the notifier and the links are attached: their events can reach
    // ClearSummary or ShowSummary, and both write to this label.
    AppealsSinceLastGiftLabel = PlaceContactDetailLists(this).AppealsLabel;

    // Property changes and connection changes share one handler. The handlers are assigned before
    // the connection is set, so an event raised by that assignment is not lost. ContactLink does
    // not exist yet at this point, which Group allows for by returning nullptr.
    PropChangeNotifier = new TZelDataChangeNotifier(this);
    PropChangeNotifier->SetZelChannel(scProperty);
    PropChangeNotifier->OnDataChange = [this](TObject* Sender) { PropChangeNotifierDataChange(Sender); };
    PropChangeNotifier->OnConnectionChange = [this](TObject* Sender) { PropChangeNotifierDataChange(Sender); };
    PropChangeNotifier->SetZelConnection(ZelData->ZelConnection);

    // The same pattern as above: handlers first, table last, so that a table that is already open
    // fills the favourites menu at once.
    FavoriteLink = new TOrvTableLink(this);
    FavoriteLink->OnDataChange = [this](TObject* Sender) { FavoriteLinkDataChange(Sender); };
    FavoriteLink->OnActiveChange = [this](TObject* Sender) { FavoriteLinkDataChange(Sender); };
    FavoriteLink->SetOrvTable(ZelData->LookupFavorite);

    TaskTypeLink = new TOrvTableLink(this);
    TaskTypeLink->OnDataChange = [this](TObject* Sender) { TaskTypeLinkChange(Sender); };
    TaskTypeLink->OnActiveChange = [this](TObject* Sender) { TaskTypeLinkChange(Sender); };
    TaskTypeLink->SetOrvTable(ZelData->TaskType);

    // Attached last: its first active change fills the list and the header.
    ContactLink = new TOrvFilteredContactLink(this);
    ContactLink->OnDataChange = [this](TObject* Sender) { ContactLinkScroll(Sender); };
    ContactLink->OnScroll = [this](TObject* Sender) { ContactLinkScroll(Sender); };
    ContactLink->OnActiveChange = [this](TObject* Sender) { ContactLinkGroupChange(Sender); };
    ContactLink->OnGroupChange = [this](TObject* Sender) { ContactLinkGroupChange(Sender); };
    ContactLink->OnContactFileAsChange = [this](TObject* Sender) { ContactLinkContactFileAsChange(Sender); };
    ContactLink->SetOrvTable(ZelData->DisplayContact);
    // With a connection that is already up there may be no further event to wait for, so the
    // handler is run by hand to set the captions and the gift columns. It follows the contact link
    // so that there is a group to show.
    if (ZelData->ZelConnection->Connected())
        PropChangeNotifierDataChange(PropChangeNotifier);
    ReopenToolWindows();
}

// Nothing is deleted by hand: the links, the notifier and the name plate were created with the
// form as their owner, and the owner frees its components.
TOrvContactsForm::~TOrvContactsForm() = default;

// Ties the names used in the form description to members of this class: Field entries receive the
// controls, Method entries are the handlers that events refer to. The names are plain strings that
// the compiler cannot check against the description, so a renamed control or handler has to be
// changed in both places. The table is built on the first call and chained to the parent class's
// own.
const TClassInfo& TOrvContactsForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactsForm>(u"TOrvContactsForm", &TOrvMdiChildForm::StaticClassInfo())
            .Field(u"ListPanel", &TOrvContactsForm::ListPanel)
            .Field(u"ListCaptionPanel", &TOrvContactsForm::ListCaptionPanel)
            .Field(u"ListCloseButton", &TOrvContactsForm::ListCloseButton)
            .Field(u"ContactListBox", &TOrvContactsForm::ContactListBox)
            .Field(u"ListSplitter", &TOrvContactsForm::ListSplitter)
            .Field(u"HeaderPanel", &TOrvContactsForm::HeaderPanel)
            .Field(u"NamePlatePanel", &TOrvContactsForm::NamePlatePanel)
            .Field(u"FrequencyLabel", &TOrvContactsForm::FrequencyLabel)
            .Field(u"PartnerStatusLabel", &TOrvContactsForm::PartnerStatusLabel)
            .Field(u"AverageLabel", &TOrvContactsForm::AverageLabel)
            .Field(u"AccountLabel", &TOrvContactsForm::AccountLabel)
            .Field(u"StatusShape", &TOrvContactsForm::StatusShape)
            .Field(u"PositionLabel", &TOrvContactsForm::PositionLabel)
            .Field(u"ContactPages", &TOrvContactsForm::ContactPages)
            .Field(u"AddressSheet", &TOrvContactsForm::AddressSheet)
            .Field(u"ZelSheet", &TOrvContactsForm::ZelSheet)
            .Field(u"ZelStripPanel", &TOrvContactsForm::ZelStripPanel)
            .Field(u"ReferredByLabel", &TOrvContactsForm::ReferredByLabel)
            .Field(u"GiftGridPanel", &TOrvContactsForm::GiftGridPanel)
            .Field(u"GiftGrid", &TOrvContactsForm::GiftGrid)
            .Field(u"ContactActionList", &TOrvContactsForm::ContactActionList)
            .Field(u"FirstAction", &TOrvContactsForm::FirstAction)
            .Field(u"PriorAction", &TOrvContactsForm::PriorAction)
            .Field(u"NextAction", &TOrvContactsForm::NextAction)
            .Field(u"LastAction", &TOrvContactsForm::LastAction)
            .Field(u"CancelChangesAction", &TOrvContactsForm::CancelChangesAction)
            .Field(u"ContactListToggleAction", &TOrvContactsForm::ContactListToggleAction)
            .Field(u"ContactsMenu", &TOrvContactsForm::ContactsMenu)
            .Field(u"LookupFavoritesMenu", &TOrvContactsForm::LookupFavoritesMenu)
            .Field(u"ScheduleTaskMenu", &TOrvContactsForm::ScheduleTaskMenu)
            .Field(u"LogHistoryMenu", &TOrvContactsForm::LogHistoryMenu)
            .Field(u"ListPopupMenu", &TOrvContactsForm::ListPopupMenu)
            .Field(u"HeaderPicture", &TOrvContactsForm::HeaderPicture)
            .Field(u"PhotoStrip", &TOrvContactsForm::PhotoStrip)
            .Field(u"PicturePopupMenu", &TOrvContactsForm::PicturePopupMenu)
            .Field(u"NotesFormatPanel", &TOrvContactsForm::NotesFormatPanel)
            .Field(u"NotesEdit", &TOrvContactsForm::NotesEdit)
            .Field(u"NotesMemo", &TOrvContactsForm::NotesMemo)
            .Field(u"NextAskLabel", &TOrvContactsForm::NextAskLabel)
            .Method(u"AddPictureItemClick", &TOrvContactsForm::AddPictureItemClick)
            .Method(u"DeletePictureItemClick", &TOrvContactsForm::DeletePictureItemClick)
            .Method(u"NextAskLabelClick", &TOrvContactsForm::NextAskLabelClick)
            .Method(u"AddReferralsItemClick", &TOrvContactsForm::AddReferralsItemClick)
            .Method(u"ContactListBoxClick", &TOrvContactsForm::ContactListBoxClick)
            .Method(u"ContactListBoxMouseDown", &TOrvContactsForm::ContactListBoxMouseDown)
            .Method(u"ListCloseButtonClick", &TOrvContactsForm::ListCloseButtonClick)
            .Method(u"ContactListToggleActionExecute", &TOrvContactsForm::ContactListToggleActionExecute)
            .Method(u"ContactListToggleActionUpdate", &TOrvContactsForm::ContactListToggleActionUpdate)
            .Method(u"PriorActionExecute", &TOrvContactsForm::PriorActionExecute)
            .Method(u"NextActionExecute", &TOrvContactsForm::NextActionExecute)
            .Method(u"NewContactActionExecute", &TOrvContactsForm::NewContactActionExecute)
            .Method(u"SummaryLabelClick", &TOrvContactsForm::SummaryLabelClick)
            .Method(u"NamePlatePanelResize", &TOrvContactsForm::NamePlatePanelResize)
            .Method(u"StatusShapeMouseDown", &TOrvContactsForm::StatusShapeMouseDown)
            .Method(u"GroupFieldChangeItemClick", &TOrvContactsForm::GroupFieldChangeItemClick)
            .Method(u"GroupDeleteItemClick", &TOrvContactsForm::GroupDeleteItemClick)
            .Method(u"SendContactToOutlookClick", &TOrvContactsForm::SendContactToOutlookClick)
            .Method(u"SendGroupToOutlookClick", &TOrvContactsForm::SendGroupToOutlookClick)
            .Method(u"GroupScheduleTaskItemClick", &TOrvContactsForm::GroupScheduleTaskItemClick)
            .Method(u"GroupLogHistoryItemClick", &TOrvContactsForm::GroupLogHistoryItemClick)
            .Method(u"AddLookupToFavoritesItemClick", &TOrvContactsForm::AddLookupToFavoritesItemClick)
            .Method(u"LookupMeItemClick", &TOrvContactsForm::LookupMeItemClick)
            .Method(u"LookupThisContactItemClick", &TOrvContactsForm::LookupThisContactItemClick)
            .Method(u"LookupEveryoneItemClick", &TOrvContactsForm::LookupEveryoneItemClick)
            .Method(u"FormCloseQuery", &TOrvContactsForm::FormCloseQuery)
            .Method(u"FormActivate", &TOrvContactsForm::FormActivate)
            .Method(u"FormDestroy", &TOrvContactsForm::FormDestroy)
            .Field(u"ChartPanel", &TOrvContactsForm::ChartPanel)
            .Field(u"ChartControlPanel", &TOrvContactsForm::ChartControlPanel)
            .Field(u"ChartIndividualRadio", &TOrvContactsForm::ChartIndividualRadio)
            .Field(u"ChartGroupRadio", &TOrvContactsForm::ChartGroupRadio)
            .Field(u"ChartBlocksEdit", &TOrvContactsForm::ChartBlocksEdit)
            .Field(u"ChartBlocksSpin", &TOrvContactsForm::ChartBlocksSpin)
            .Field(u"ChartBlockSizeCombo", &TOrvContactsForm::ChartBlockSizeCombo)
            .Field(u"VerseLabel", &TOrvContactsForm::VerseLabel)
            .Field(u"GiftChart", &TOrvContactsForm::GiftChart)
            .Method(u"ChartModeClick", &TOrvContactsForm::ChartModeClick)
            .Method(u"ChartBlocksEditChange", &TOrvContactsForm::ChartBlocksEditChange)
            .Method(u"ChartBlockSizeComboChange", &TOrvContactsForm::ChartBlockSizeComboChange)
            .Method(u"ChartPanelResize", &TOrvContactsForm::ChartPanelResize)
            .Method(u"LookupPageItemClick", &TOrvContactsForm::LookupPageItemClick)
            .Method(u"LookupFieldItemClick", &TOrvContactsForm::LookupFieldItemClick)
            .Method(u"ViewBigPhoneItemClick", &TOrvContactsForm::ViewBigPhoneItemClick)
            .Method(u"ViewOrgInfoItemClick", &TOrvContactsForm::ViewOrgInfoItemClick)
            .Method(u"ViewDetailsItemClick", &TOrvContactsForm::ViewDetailsItemClick)
            .Method(u"AccountLabelClick", &TOrvContactsForm::AccountLabelClick)
            .Method(u"SendEmailItemClick", &TOrvContactsForm::SendEmailItemClick)
            .Method(u"DeleteContactItemClick", &TOrvContactsForm::DeleteContactItemClick)
            .Method(u"EditContactButtonClick", &TOrvContactsForm::EditContactButtonClick)
            .Method(u"CallCenterButtonClick", &TOrvContactsForm::CallCenterButtonClick)
            .Method(u"DialMenuPopup", &TOrvContactsForm::DialMenuPopup)
            .Method(u"LogCallItemClick", &TOrvContactsForm::LogCallItemClick)
            .Method(u"EditPhoneNumbersItemClick", &TOrvContactsForm::EditPhoneNumbersItemClick)
            .Method(u"ReferredByLabelClick", &TOrvContactsForm::ReferredByLabelClick)
            .Method(u"NeverAskCheckClick", &TOrvContactsForm::NeverAskCheckClick)
            .Method(u"DeceasedCheckClick", &TOrvContactsForm::DeceasedCheckClick)
            .Method(u"GiftMenuPopup", &TOrvContactsForm::GiftMenuPopup)
            .Method(u"EditGiftItemClick", &TOrvContactsForm::EditGiftItemClick)
            .Method(u"AddGiftItemClick", &TOrvContactsForm::AddGiftItemClick)
            .Method(u"DeleteGiftItemClick", &TOrvContactsForm::DeleteGiftItemClick)
            .Method(u"ZelStripPanelResize", &TOrvContactsForm::ZelStripPanelResize)
            .Field(u"DialPopupMenu", &TOrvContactsForm::DialPopupMenu)
            .Field(u"CallMenu", &TOrvContactsForm::CallMenu)
            .Field(u"ViewOrgInfoItem", &TOrvContactsForm::ViewOrgInfoItem)
            .Field(u"CallCenterButton", &TOrvContactsForm::CallCenterButton)
            .Field(u"NextAskEdit", &TOrvContactsForm::NextAskEdit)
            .Field(u"NeverAskCheck", &TOrvContactsForm::NeverAskCheck)
            .Field(u"DeceasedCheck", &TOrvContactsForm::DeceasedCheck)
            .Field(u"ZelStripScrollBox", &TOrvContactsForm::ZelStripScrollBox)
            .Build();
    return Info;
}

// ---- following the current group ----

// The group the window follows; nullptr once the data module has freed it
// (at the program's end the module may go before the window).
TOrvFilteredContactTable* TOrvContactsForm::Group() const
{
    // The static cast is unchecked; it rests on the constructor giving this link a filtered
    // contact table. The result may be null, so a caller either tests it or goes through
    // GroupOpen.
    return ContactLink != nullptr ? static_cast<TOrvFilteredContactTable*>(ContactLink->OrvTable()) : nullptr;
}

// True when there is a current contact to read: a table exists, is open and has a row. The order
// matters, as a null table must not be asked anything and a closed one not for its rows.
bool TOrvContactsForm::GroupOpen() const { return Group() != nullptr && Group()->Active() && !Group()->IsEmpty(); }

void TOrvContactsForm::SetStatusPanels(const WideString& Description, const WideString& Count)
{
    // Relies on the status bar having at least two panels. A group of 42 contacts shows its
    // description in the first and "Total : 42" in the second; the description is repeated above
    // the list.
    ChildStatusBar->Panels()->Items(0)->SetText(Description);
    ChildStatusBar->Panels()->Items(1)->SetText(WideLoadResString(&STotal) + u" : " + Count);
    ListCaptionPanel->SetCaption(CleanCaption(Description));
}

void TOrvContactsForm::ContactLinkGroupChange(TObject*)
{
    if (Group() != nullptr && Group()->Active())
        SetStatusPanels(Group()->GroupDescription(), IntToStr(Group()->RecordCount()));
    else
        SetStatusPanels(u"--", u"--");
    // The list is filled before the scroll handler runs, because that handler looks up the current
    // contact's line in it. The other way round it would search the old group's lines and the
    // refill would lose the selection.
    FillContactList();
    ContactLinkScroll(ContactLink);
}

// The group's file-as names, each with its key, in the group's order; a
// group in FileAs order lets the list sort itself as the table does.
void TOrvContactsForm::FillContactList()
{
    // Painting of the list is held until all lines are in, so that a large group does not flicker
    // or slow down by redrawing for every added name.
    TOrvStrings* Lines = ContactListBox->Items();
    Lines->BeginUpdate();
    try {
        Lines->Clear();
        const bool Active = Group() != nullptr && Group()->Active();
        // Set while the list is empty, before names are added. Sorting has to be off for a group
        // in another order, or the box would rearrange the lines that are placed in group order
        // below.
        ContactListBox->SetSorted(Active && WideSameText(Group()->GroupOrderBy(), WideString(FileAsOrder)));
        if (Active) {
            TOrvStringList Names;
            Group()->GetLookupStrings(u"FileAs", &Names, false, true);
            const std::vector<Integer>& Order = Group()->GroupIDs();
            // Names can go in just as they come when the box sorts them itself, or when there is
            // no key list to give another order.
            if (Order.empty() || ContactListBox->Sorted()) {
                for (int I = 0; I < Names.GetCount(); ++I)
                    Lines->AddObject(Names.Get(I), Names.GetObject(I));
            } else {
                // The names do not come in the group's order, so they are indexed by key and then
                // drawn in the order of GroupIDs. With keys 7, 3, 9 and the names Adams (3), Baker
                // (9), Cole (7), the list reads Cole, Adams, Baker.
                std::unordered_map<Integer, WideString> ByID;
                ByID.reserve(static_cast<std::size_t>(Names.GetCount()));
                for (int I = 0; I < Names.GetCount(); ++I)
                    ByID.emplace(ObjectAsID(Names.GetObject(I)), Names.Get(I));
                // A key without a name gets no line, so the list can be shorter than the group; a
                // line number is therefore not a position in the group, and the other methods look
                // contacts up by key.
                for (Integer ID : Order)
                    if (const auto Found = ByID.find(ID); Found != ByID.end())
                        Lines->AddObject(Found->second, IDAsObject(ID));
            }
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate on the failing path too, or the list would stay
        // frozen after an error.
        Lines->EndUpdate();
        throw;
    }
    Lines->EndUpdate();
}

// The line that shows a contact, or -1 if it has none. The selected line is tried first, since it
// is often the right one and spares a search through the whole list. The object stored with a line
// is the key itself packed by IDAsObject, not a pointer, and must never be dereferenced.
int TOrvContactsForm::LineOfContact(Integer ID)
{
    TOrvStrings* Lines = ContactListBox->Items();
    const int Current = ContactListBox->ItemIndex();
    if (Current >= 0 && ObjectAsID(Lines->GetObject(Current)) == ID)
        return Current;
    return Lines->IndexOfObject(IDAsObject(ID));
}

void TOrvContactsForm::SelectContactLine(Integer ID)
{
    const int Line = LineOfContact(ID);
    // The selection is touched only if it differs. A contact without a line gives -1, which leaves
    // the list with nothing selected rather than pointing at someone else.
    if (Line != ContactListBox->ItemIndex())
        ContactListBox->SetItemIndex(Line);
}

// Puts the header into its state for no contact: "0 of 0", empty labels, no status shape.
// ShowSummary has to undo all of it, so a label added to one of the two belongs in the other.
void TOrvContactsForm::ClearSummary()
{
    PositionLabel->SetCaption(WideFormat(WideLoadResString(&SPositionOf), {0, 0}));
    // Font styles are a set of bits; this clears the bold bit and keeps the rest.
    ReferredByLabel->Font()->SetStyle(ReferredByLabel->Font()->Style() & ~(1u << fsBold));
    for (TOrvLabel* Label : {FrequencyLabel, PartnerStatusLabel, AverageLabel, AccountLabel, AppealsSinceLastGiftLabel})
        Label->SetCaption(u"");
    StatusShape->SetVisible(false);
}

void TOrvContactsForm::ContactLinkScroll(TObject*)
{
    // Runs on scrolling, on data changes, after a refill and on property changes, so it must cope
    // with a closed or empty group. ShowSummary makes no such test itself and counts on this one.
    if (!GroupOpen()) {
        ClearSummary();
        return;
    }
    TOrvFilteredContactTable* Contact = Group();
    SelectContactLine(Contact->GetQID());
    ShowNextAskEdit();
    PositionLabel->SetCaption(WideFormat(WideLoadResString(&SPositionOf), {Contact->GetRecNo(), Contact->RecordCount()}));
    // Drawn with the rest of the window once the move is done, not forced
    // now: a forced painting in the middle of a move draws every part of the
    // window changed so far, and the pages that change after it are drawn
    // over again.
    PositionLabel->Invalidate();
    ShowSummary();
}

void TOrvContactsForm::ShowSummary()
{
    TOrvFilteredContactTable* Contact = Group();
    // Bold marks a contact whose two referred-by values differ. The bit is cleared first so that
    // the mark of the previous contact does not carry over.
    TFontStyles Style = ReferredByLabel->Font()->Style() & ~(1u << fsBold);
    if (Contact->GetWideStringValue(ctReferredByList) != Contact->GetWideStringValue(ctReferredBy))
        Style |= 1u << fsBold;
    ReferredByLabel->Font()->SetStyle(Style);
    // The gift columns fit what the contact's first gifts show.
    if (ZelData->ContactGift->Active())
        PrepareDataSetWideStringFields(ZelData->ContactGift, 30, false, 2, nullptr);

    const Currency MonthlyPledge = Contact->GetQMonthlyPledge();
    // One label serves two purposes: with a pledge it shows the amount and its time frame, without
    // one the description of the contact's phase.
    if (MonthlyPledge > Currency())
        FrequencyLabel->SetCaption(OrvCurrToStr(Contact->GetQPledgeAmount()) + u" " +
                                   ListDescription(ZelData->TimeFrame, Contact->GetQPledgeFrequency()));
    else
        FrequencyLabel->SetCaption(ListDescription(ZelData->ZelPhase, Contact->GetQZelPhaseID()));

    // A missing date is passed as 0, the value GetPartnerStatus takes for no gift yet.
    const TOrvDate GoodUntil = Contact->FieldByName(u"GoodUntil")->IsNull() ? 0 : Contact->GetQGoodUntil();
    // Lateness is measured against the date up to which gifts are known, not against today, so a
    // contact does not fall behind merely because newer gifts have not been taken in.
    const TPartnerStatus Status =
        GetPartnerStatus(MonthlyPledge, Contact->GetQPledgeReceived(), GoodUntil, Contact->GetQLastGiftDate(),
                         ZelData->ZelConnection->GetKnownUntilGiftDate(), GetOrvDate(Date()));
    PartnerStatusLabel->SetCaption(Status.Text);
    StatusShape->Brush()->SetColor(Status.Color);

    // No average, no text: the label is blank for zero instead of showing a zero amount. An
    // average of 82.50 reads "Ave: $82/mo", the half going to the even number.
    const Currency Average = Contact->GetQAveMonthlyGift();
    AverageLabel->SetCaption(Average > Currency()
                                 ? WideFormat(WideLoadResString(&SAverage), {static_cast<int>(RoundCurrency(Average))})
                                 : WideString());

    const WideString Accounts = Contact->GetWideStringValue(ctOrgAccountIDs);
    AccountLabel->SetCaption(
        !Accounts.empty() ? Accounts
                          : WideFormat(WideLoadResString(&SNoAccount), {ZelData->ZelConnection->GetStrProp(skOrgAbbrev)}));

    AppealsSinceLastGiftLabel->SetCaption(
        WideFormat(WideLoadResString(&SAppealsSinceLastGift), {Contact->GetQAppealsSinceLastGift()}));

    // ClearSummary hides the shape when the group is empty, so it has to be shown again here,
    // after its new colour is set.
    StatusShape->SetVisible(true);
    for (TControl* Control : std::initializer_list<TControl*>{FrequencyLabel, PartnerStatusLabel, AverageLabel,
                                                              AccountLabel, StatusShape})
        Control->Invalidate();
}

// Renames one line in place when the file-as name of the current contact changes, which spares a
// refill of the whole list. A contact without a line is passed over.
void TOrvContactsForm::ContactLinkContactFileAsChange(TObject*)
{
    if (!GroupOpen())
        return;
    const int Line = LineOfContact(Group()->GetQID());
    if (Line >= 0)
        ContactListBox->Items()->Put(Line, Group()->GetNameInfo()->GetWideStringValue(niFileAs));
}

void TOrvContactsForm::PropChangeNotifierDataChange(TObject*)
{
    TOrvZelConnection* Connection = PropChangeNotifier->ZelConnection();
    // Without a connection there are no properties to read, so the window keeps its present
    // captions. The notifier reports both connecting and disconnecting here.
    if (Connection == nullptr || !Connection->Connected())
        return;
    ContactLinkScroll(ContactLink);
    AccountLabel->SetHint(WideFormat(WideLoadResString(&SViewOrgInfo), {Connection->GetStrProp(skOrgAbbrev)}));
    UpdateOrgInfoCaption();
    const bool Pro = Connection->GetBoolProp(skOrvZel_Pro);
    // The columns are addressed by position, counted from zero, so moving a column in the form
    // description changes which ones are hidden. The panel's width goes with them: 275 pixels with
    // all columns, 220 without these two.
    GiftGrid->Columns()->Items(2)->SetVisible(Pro);
    GiftGrid->Columns()->Items(3)->SetVisible(Pro);
    GiftGridPanel->SetWidth(Pro ? 275 : 220);
}

void TOrvContactsForm::FavoriteLinkDataChange(TObject*)
{
    // The link can report a change while it has no table; the menu is then left as it is.
    if (FavoriteLink == nullptr || FavoriteLink->OrvTable() == nullptr)
        return;
    // The handler finds its favourite through the Tag of the clicked item, so the menu has to be
    // rebuilt when the table changes.
    ListTable_PopulateMenu(ZelData->LookupFavorite, LookupFavoritesMenu, 3, true,
                           [this](TObject* Sender) { FavoriteItemClick(Sender); });
}

// ---- the list ----

bool TOrvContactsForm::ContactListShown() const { return ListPanel->Visible(); }

void TOrvContactsForm::ShowContactList(bool Show)
{
    ListPanel->SetVisible(Show);
    ListSplitter->SetVisible(Show);
    // The splitter belongs to the right of the list it sizes.
    if (Show)
        ListSplitter->SetLeft(ListPanel->Left() + ListPanel->Width());
}

// Moves the table to the contact of the selected line; the table's own events then update the
// header and pages. Also called by code that has changed the selection itself, as setting
// ItemIndex does not raise a click.
void TOrvContactsForm::ContactListBoxClick(TObject*)
{
    const int Line = ContactListBox->ItemIndex();
    if (Line < 0 || !GroupOpen())
        return;
    const Integer ID = ObjectAsID(ContactListBox->Items()->GetObject(Line));
    // Choosing the contact that is already current ends here, which avoids a needless move of the
    // table and everything that follows from it.
    if (ID == Group()->GetQID())
        return;
    // Moving the table can bring control back to this list through ContactLinkScroll, so its
    // painting is held until the move is over, and released on failure too.
    ContactListBox->Items()->BeginUpdate();
    try {
        Group()->ForceID(ID);
    } catch (...) {
        ContactListBox->Items()->EndUpdate();
        throw;
    }
    ContactListBox->Items()->EndUpdate();
}

void TOrvContactsForm::ContactListBoxMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbRight)
        return;
    // Asking for existing rows only makes the empty space below the last name give a negative
    // index, and then no menu appears.
    const int Line = ContactListBox->ItemAtPos({X, Y}, true);
    if (Line < 0)
        return;
    // A list box does not select on a right click by itself. The row under the mouse becomes the
    // current contact first, so that the menu's commands act on the name that was clicked.
    ContactListBox->SetItemIndex(Line);
    ContactListBoxClick(ContactListBox);
    // The event gives positions within the list, but a popup menu wants screen positions.
    const TPoint At = ContactListBox->ClientToScreen({X, Y});
    ListPopupMenu->SetPopupComponent(ContactListBox);
    ListPopupMenu->Popup(At.X, At.Y);
}

void TOrvContactsForm::ListCloseButtonClick(TObject*) { ShowContactList(false); }

void TOrvContactsForm::ContactListToggleActionExecute(TObject*) { ShowContactList(!ContactListShown()); }

// Reads the state from the list panel itself, so the check mark and hint stay right whichever way
// the list was shown or hidden, be it the close button, this action or one of the free functions.
void TOrvContactsForm::ContactListToggleActionUpdate(TObject* Sender)
{
    auto* Action = static_cast<TOrvAction*>(Sender);
    Action->SetChecked(ContactListShown());
    Action->SetHint(WideLoadResString(ContactListShown() ? &SHideContactList : &SShowContactList));
}

// ---- navigation ----

namespace {

// The list's own page keys: the selection moves by the rows in view less one.
void PageContactList(TOrvListBox* List, int Direction)
{
    const int Count = List->Items()->GetCount();
    if (Count == 0)
        return;
    // The rows in view are found by asking what lies at the top and bottom edge. With rows 10 and
    // 29 there, a page is 19 rows, and one page down from row 15 goes to 34, or to the last row if
    // the list is shorter. A very low box still moves by 1, and no selection counts as row 0.
    const int Top = List->ItemAtPos({1, 1}, false);
    const int Bottom = List->ItemAtPos({1, List->ClientHeight() - 2}, false);
    const int Page = std::max(1, Bottom - Top);
    const int From = std::max(0, List->ItemIndex());
    List->SetItemIndex(std::clamp(From + Direction * Page, 0, Count - 1));
}

} // namespace

void TOrvContactsForm::PriorActionExecute(TObject*)
{
    // The same command does two things: with the focus in the list it moves a page and then loads
    // the contact it landed on, elsewhere it steps one record. The explicit click call is needed
    // because setting the selection does not raise one.
    if (ContactListBox->Focused()) {
        PageContactList(ContactListBox, -1);
        ContactListBoxClick(ContactListBox);
    } else {
        Group()->Prior();
    }
}

void TOrvContactsForm::NextActionExecute(TObject*)
{
    if (ContactListBox->Focused()) {
        PageContactList(ContactListBox, 1);
        ContactListBoxClick(ContactListBox);
    } else {
        Group()->Next();
    }
}

void TOrvContactsForm::NewContactActionExecute(TObject*) { AddContactForm(ZelData->DisplayContact, false); }

void TOrvContactsForm::ShowZelPage() { ContactPages->SetActivePage(ZelSheet); }

void TOrvContactsForm::SummaryLabelClick(TObject*) { ShowZelPage(); }

void TOrvContactsForm::NamePlatePanelResize(TObject*)
{
    // The notes take what the name plate leaves, 3 pixels short of the
    // panel's right edge; at the designed size there is no room for them.
    NotesMemo->SetWidth(std::max(0, NamePlatePanel->Width() - NotesMemo->Left() - 3));
}

void TOrvContactsForm::StatusShapeMouseDown(TObject*, TMouseButton, TShiftState, int, int) { ShowZelPage(); }

// ---- group menu ----

void TOrvContactsForm::GroupFieldChangeItemClick(TObject*)
{
    // Posting comes first here and in the handlers below, so that a tool working on the stored
    // records does not miss an edit still pending in the window.
    ZelData->PostContact(Group());
    PromptForGroupFieldChange(Group());
}

void TOrvContactsForm::GroupScheduleTaskItemClick(TObject*)
{
    ZelData->PostContact(Group());
    GroupScheduleTask(Group(), ZelData->Task, ZelData->TaskType, ZelData->Appeal, ZelData->TaskReason);
}

void TOrvContactsForm::GroupLogHistoryItemClick(TObject*)
{
    ZelData->PostContact(Group());
    PromptGroupLogHistoryForContacts(ZelData->ZelConnection, Group());
}

// ---- contact menu ----

void TOrvContactsForm::TaskTypeLinkChange(TObject*)
{
    const auto schedule = [this](TObject* Sender) { ScheduleTaskItemClick(Sender); };
    const auto log = [this](TObject* Sender) { LogHistoryItemClick(Sender); };
    // Both menus are built from the same table and differ only in the handler. Each is refilled
    // whenever the task types change, and the item's Tag is later read back as the task type.
    ZelData->TaskType->PopulateMenu(ScheduleTaskMenu, 0, false, schedule);
    ZelData->TaskType->PopulateMenu(LogHistoryMenu, 0, false, log);
}

namespace {

// The task type a menu item of the task-type menus stands for.
Integer TaskTypeOfItem(TObject* Sender)
{
    // The checked cast also turns a null Sender into the error below, instead of reading a tag
    // from something that is not a menu item.
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr)
        throw EOrvInternalError(u"Internal Error: Sender must be a menu item.");
    return item->Tag();
}

} // namespace

void TOrvContactsForm::ScheduleTaskItemClick(TObject* Sender)
{
    // The task type is read before anything is posted, so a wrong Sender fails with the contact
    // untouched.
    const Integer taskType = TaskTypeOfItem(Sender);
    ZelData->PostContact(Group());
    NewTask(Group(), ZelData->Task, ZelData->TaskType, ZelData->TaskReason, ZelData->Appeal,
            Group()->FieldByName(u"ShortName")->AsString(), Group()->GetQID(), taskType);
}

void TOrvContactsForm::LogHistoryItemClick(TObject* Sender)
{
    const Integer taskType = TaskTypeOfItem(Sender);
    ZelData->PostContact(Group());
    PromptLogHistoryForContact(ZelData->ZelConnection, Group()->GetQID(), taskType);
}

void TOrvContactsForm::GroupDeleteItemClick(TObject*)
{
    // Two hurdles stand before the deletion: a question that names the number of contacts, then a
    // word to be typed. Anything but Yes to the first, a cancelled prompt, or "delete" in small
    // letters ends here with nothing changed.
    if (WideMessageDlg(WideFormat(WideLoadResString(&SDeleteGroupQuestion), {Group()->RecordCount()}),
                       mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    WideString Typed;
    if (!WideInputQuery(WideLoadResString(&SDeleteGroupTitle),
                        WideFormat(WideLoadResString(&SDeleteGroupPrompt), {WideString(GroupDeleteWord)}), Typed) ||
        Typed != GroupDeleteWord)
        return;
    ZelData->PostContact(Group());
    // The user has already agreed for the whole group, so the table must not ask again per
    // contact. The setting belongs to the shared table and outlives this method, so it is switched
    // back on both the normal and the failing path; left on, a later single deletion would go
    // unasked.
    Group()->SetDeleteWithoutAsking(true);
    try {
        Group()->ForEachRecord(nullptr, WideLoadResString(&SDeletingGroup), true,
                               [](void*, TOrvTable* Table, TField*) {
                                   // The handling sits inside the callback so that an error ends
                                   // one contact's deletion and not the whole loop. EAbort, the
                                   // customary silent exception, is caught ahead of the general
                                   // case so that it brings up no message.
                                   try {
                                       Table->Delete();
                                   } catch (const EAbort&) {
                                   } catch (const std::exception& E) {
                                       // One refused contact (the user's own) does not stop the others.
                                       Application()->ShowException(E);
                                   }
                               },
                               nullptr);
    } catch (...) {
        Group()->SetDeleteWithoutAsking(false);
        throw;
    }
    Group()->SetDeleteWithoutAsking(false);
}

// ---- lookup menu ----

void TOrvContactsForm::ReplaceGroup(const WideString& Description, const WideString& Where, const WideString& OrderBy)
{
    // With foReplace the new filter takes the place of the current group. Where is a condition on
    // the Contact table in SQL, and OrderBy decides whether the list box will sort itself.
    Group()->CustomFilterContacts(Description, Where, OrderBy, foReplace);
}

void TOrvContactsForm::AddLookupToFavoritesItemClick(TObject*)
{
    WideString Name;
    if (!WideInputQuery(WideLoadResString(&SAddToFavorites) + u"...", WideLoadResString(&SFavoriteNamePrompt), Name))
        return;
    // Cancelling the prompt is a quiet way out, but confirming it without a name is reported as an
    // error, before a row is appended.
    if (Name.empty())
        throw EOrvGeneralError(WideLoadResString(&SFavoriteNameMissing));
    TOrvLookupFavoriteTable* Favorites = ZelData->LookupFavorite;
    Favorites->Append();
    Favorites->SetQDesc(Name);
    // The group's filter and order are stored, not its members, so choosing the favourite later
    // runs the lookup afresh and finds whoever matches then.
    Favorites->SetQLookupFilter(Group()->GroupSQL());
    Favorites->SetQLookupOrder(Group()->GroupOrderBy());
    Favorites->SafePost();
}

void TOrvContactsForm::FavoriteItemClick(TObject* Sender)
{
    TOrvLookupFavoriteTable* Favorites = ZelData->LookupFavorite;
    // The item's Tag is the favourite's key. The table has to stand on that row before its
    // description, filter and order are read in the next line.
    Favorites->ForceID(static_cast<Integer>(static_cast<TMenuItem*>(Sender)->Tag()));
    ReplaceGroup(Favorites->GetQDesc(), Favorites->GetQLookupFilter(), Favorites->GetQLookupOrder());
}

void TOrvContactsForm::LookupMeItemClick(TObject*)
{
    // Yields the condition "Contact.ContactID = 1", a group of a single contact.
    ReplaceGroup(WideLoadResString(&SMe), u"Contact.ContactID = " + IntToStr(OwnContactID), WideString(FileAsOrder));
}

void TOrvContactsForm::LookupThisContactItemClick(TObject*)
{
    if (!GroupOpen())
        return;
    // Narrows the group to the contact now shown, with the short name as its description. The key
    // is read while the old group is still in place.
    ReplaceGroup(Group()->GetNameInfo()->GetWideStringValue(niShortName),
                 u"Contact.ContactID = " + IntToStr(Group()->GetQID()), WideString(FileAsOrder));
}

void TOrvContactsForm::LookupEveryoneItemClick(TObject*) { Group()->UnFilterContact(); }

// ---- the window ----

void TOrvContactsForm::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!GroupOpen() || !Group()->InEditMode())
        return;
    // Yes and No both settle the pending edit and leave CanClose as it came; every other answer,
    // such as Cancel, keeps the window open with the edit still pending.
    switch (WideMessageDlg(WideLoadResString(&SSaveChanges), mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes: Group()->Post(); break;
    case mrNo: Group()->Cancel(); break;
    default: CanClose = false;
    }
}

void TOrvContactsForm::FormActivate(TObject*) { ColorHeader(); }

// The header and the panels it is made of, whose labels show through.
void TOrvContactsForm::ColorHeader()
{
    HeaderPanel->SetColor(ClassicHeaderColor);
    // Looks only at the header's direct children and skips those that are not panels; a panel
    // nested deeper keeps its own colour.
    for (int I = 0; I < HeaderPanel->ControlCount(); ++I)
        if (auto* Part = dynamic_cast<TCustomPanel*>(HeaderPanel->Controls(I)))
            Part->SetColor(ClassicHeaderColor);
}

void TOrvContactsForm::MakeNamePlate()
{
    NamePlate = new TOrvContactWebNamePlate(this);
    NamePlate->SetParent(NamePlatePanel);
    // Room on the right for the shared Edit button, which sits beside the plate.
    constexpr int Margin = 4;
    // Leaves a gap between the plate and the notes. With the notes starting at 400 the plate is
    // 400 - 4 - 34 = 362 wide, ends at 366, and the 34 pixels up to the notes are free for the
    // button.
    constexpr int EditButtonRoom = 34;
    // The plate keeps its designed width; the notes memo beside it takes the rest.
    NamePlate->SetBounds(Margin, Margin, NotesMemo->Left() - Margin - EditButtonRoom,
                         NamePlatePanel->Height() - 2 * Margin);
    // Without a right anchor the plate grows in height with the panel but not in width, so it
    // never runs under the button or the notes.
    NamePlate->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akBottom));
    NamePlate->OnPhoneLinkClick = [this](TObject*, const WideString& Number) {
        MakePhoneCallToContact(ZelData->ZelConnection, Group(), u"OrvZel", Number);
    };
    // The table comes last, when the plate already has its size and its phone handler.
    NamePlate->SetOrvTable(ZelData->DisplayContact);
}

void TOrvContactsForm::BindPicturesNotesAndNextAsk()
{
    HeaderPicture->SetDataSource(ZelData->Picture_DS);
    PhotoStrip->SetDataSource(ZelData->Picture_DS);
    // The strip's inner picture is a control of its own and gets the menu too, so that a right
    // click on it offers the same commands as one beside it.
    for (TControl* Picture : std::initializer_list<TControl*>{HeaderPicture, PhotoStrip, PhotoStrip->Picture()})
        Picture->SetPopupMenu(PicturePopupMenu);
    // The two notes controls share one data source and so show the same contact; the format panel
    // works on NotesEdit alone.
    NotesEdit->SetDataSource(ZelData->Contact_DS);
    NotesMemo->SetDataSource(ZelData->Contact_DS);
    NotesFormatPanel->SetEditor(NotesEdit);
    NextAskEdit->SetDataSource(ZelData->Contact_DS);
    // A double click on the date opens the picker, as the label does.
    TWindowProcedure EditProc = NextAskEdit->WindowProc;
    NextAskEdit->WindowProc = [this, EditProc](TMessage& Message) {
        if (Message.Msg == WM_LBUTTONDBLCLK)
            NextAskLabelClick(NextAskEdit);
        else
            EditProc(Message);
    };
}

void TOrvContactsForm::AddPictureItemClick(TObject*)
{
    ZelData->ContactPicture->PromptToAddFromFile();
}

void TOrvContactsForm::DeletePictureItemClick(TObject*)
{
    TOrvPictureTable* Pictures = ZelData->ContactPicture;
    // Delete needs a current row, so a closed or empty picture table ends the command before the
    // question is asked.
    if (!Pictures->Active() || Pictures->IsEmpty())
        return;
    if (WideMessageDlg(WideLoadResString(&SDeletePicture), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    Pictures->Delete();
}

void TOrvContactsForm::NextAskLabelClick(TObject*)
{
    if (!GroupOpen())
        return;
    TOrvFilteredContactTable* Contact = Group();
    // A contact without a date starts the picker at the present moment. Both values are working
    // copies that the dialog changes, so cancelling it leaves the contact as it was.
    TDateTime Value = Contact->FieldByName(u"NextAsk")->IsNull() ? Now() : Contact->GetQNextAsk();
    bool Never = Contact->GetQNeverAsk();
    if (!GetDateTime(Value, Never))
        return;
    // Edit mode is entered only after the dialog is accepted, and not a second time if an edit is
    // already under way. Nothing is posted here: the change stays pending with the contact's other
    // edits, and FormCloseQuery asks about it if the window is closed first.
    if (!Contact->InEditMode())
        Contact->Edit();
    Contact->SetQNeverAsk(Never);
    Contact->SetQNextAsk(Value);
    ShowNextAskEdit();
}

// The date is hidden for a contact marked never to be asked. The state comes from the check box
// and not from the field, so the box has to be up to date when this is called.
void TOrvContactsForm::ShowNextAskEdit() { NextAskEdit->SetVisible(!NeverAskCheck->Checked()); }

void TOrvContactsForm::AddReferralsItemClick(TObject*)
{
    if (!GroupOpen())
        return;
    // The contact is posted first, and the name handed to the referrals dialog is read after that.
    ZelData->PostContact(Group());
    AddReferralsFor(ZelData->ZelConnection, Group()->FieldByName(u"ShortName")->AsString());
}

void TOrvContactsForm::FormDestroy(TObject*)
{
    // Nothing may leave a destructor; a place that cannot be kept is only a place.
    try {
        // The counterpart of ReopenToolWindows at the end of the constructor. It comes before the
        // registry work, so a failure there does not cost the tool windows their state.
        StoreToolWindowsVisible();
        TOrvRegistryQV Registry;
        Registry.GotoKey(WideString(PlacementKey), true);
        Registry.SaveForm(this);
    } catch (const std::exception&) {
    }
}

// ---- module routines ----

namespace {

// An unchecked cast that holds as long as ContactsForm is filled only through ShowContactsForm. It
// does not test for null; its callers do so first.
TOrvContactsForm* TheContactsForm() { return static_cast<TOrvContactsForm*>(ContactsForm); }

} // namespace

bool ShowContactsForm() { return ShowOrvMdiChildForm<TOrvContactsForm>(ContactsForm); }

bool ContactsFormIsActive()
{
    TCustomForm* Main = Application()->MainForm();
    // The null test on ContactsForm is more than caution: with no window and no active child both
    // sides of the comparison would be null, and the answer would wrongly be true.
    return ContactsForm != nullptr && Main != nullptr && Main->ActiveMDIChild() == ContactsForm;
}

void TOrvContactsForm::SendContactToOutlookClick(TObject*)
{
    if (GroupOpen())
        SendContactToOutlook(Group()->GetQID());
}

void TOrvContactsForm::SendGroupToOutlookClick(TObject*)
{
    // Hands over the keys of the whole group, not just of the contact shown. An empty group does
    // nothing.
    if (GroupOpen())
        DoEasyOutlookSync_Contacts(Group()->GroupIDs(), false);
}

void SendShownContactToOutlook()
{
    // The handler ignores its Sender, so it can be called directly with nullptr. Without a window
    // the call has no effect.
    if (ContactsForm != nullptr)
        TheContactsForm()->SendContactToOutlookClick(nullptr);
}

void SendShownGroupToOutlook()
{
    if (ContactsForm != nullptr)
        TheContactsForm()->SendGroupToOutlookClick(nullptr);
}

// With no window the list counts as hidden, so ContactListToggleHint then offers to show it.
bool ContactListVisible() { return ContactsForm != nullptr && TheContactsForm()->ContactListShown(); }

WideString ContactListToggleHint()
{
    return WideLoadResString(ContactListVisible() ? &SHideContactList : &SShowContactList);
}

void ShowContactList()
{
    if (ContactsForm != nullptr)
        TheContactsForm()->ShowContactList(true);
}

void HideContactList()
{
    if (ContactsForm != nullptr)
        TheContactsForm()->ShowContactList(false);
}

// ---- the gift chart of the Zel page ----

void TOrvContactsForm::ChartModeClick(TObject*) { GiftChart->SetGroupMode(ChartGroupRadio->Checked()); }

void TOrvContactsForm::ChartBlocksEditChange(TObject*)
{
    // Text that is not a number, as while the user is still typing, becomes 0. A value outside the
    // spin button's range is ignored and the chart keeps its last setting.
    const int Blocks = StrToIntDef(ChartBlocksEdit->Text(), 0);
    if (Blocks >= ChartBlocksSpin->Min() && Blocks <= ChartBlocksSpin->Max())
        GiftChart->SetNumberBlocks(Blocks);
}

void TOrvContactsForm::ChartBlockSizeComboChange(TObject*)
{
    // Indexed by the position in the combo box as the constructor filled it: choosing the second
    // entry, quarters, gives blocks of 3 months. With nothing selected the index is -1 and the
    // test below leaves the chart alone.
    static constexpr int MonthsPerBlock[] = {1, 3, 12};
    const int Kind = ChartBlockSizeCombo->ItemIndex();
    if (Kind >= 0 && Kind < 3)
        GiftChart->SetBlockSize(MonthsPerBlock[Kind]);
}

// The verse only where it leaves the chart room enough. The chart fills the
// panel's width, and is aligned to it only after this event.
void TOrvContactsForm::ChartPanelResize(TObject*)
{
    if (VerseLabel == nullptr) // still being read from the form description
        return;
    // The height left after the verse must be more than 181 pixels. With a verse 40 high, a panel
    // of 300 leaves 260 and shows it, while one of 220 leaves 180 and hides it. The width must be
    // at least 224 as well.
    VerseLabel->SetVisible(ChartPanel->Height() - VerseLabel->Height() > 181 && ChartPanel->Width() >= 224);
}
