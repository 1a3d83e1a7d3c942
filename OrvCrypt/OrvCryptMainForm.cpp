/*
 * Runs the main window: the choice of the user's own ID, the address book list and the commands
 * that open, sign, encrypt and send files. The list view's items point into FIDs, which owns the
 * IDs, so UpdateAddressList rebuilds both together, and a pointer from SelectedID must not be used
 * after it. Commands that may change the stores or the cached files end by calling
 * UpdateAddressList. The own-ID box is filled apart from that, by InitMyCertList, on activation,
 * on F5, after the own-ID dialog and when the refresh timer sees the window become active again.
 */
#include "OrvCryptMainForm.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "Forms.h"
#include "ImgList.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvComboBoxQV.h"
#include "OrvCommonControls.h"
#include "OrvCertPropertiesForm.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptEnterBase64TextForm.h"
#include "OrvCryptIDBoxes.h"
#include "OrvCryptOptions.h"
#include "OrvCryptSelectRecipientForm.h"
#include "OrvCryptUnsentFilesForm.h"
#include "OrvDialogs.h"
#include "OrvExtCtrls.h"
#include "OrvListViewQV.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvStdActns.h"
#include "OrvStdCtrls.h"
#include "Resources.h"
#include "WidgetSet.h"

#include <memory>

namespace {

constexpr Word KeyF5 = 116;
constexpr WideStringView PlacementKey = u"MainForm";
const WideString AnyFileFilter = u"All files (*.*)|*.*";

// The file chooser of the commands that work on any file: empty when the user cancels.
WideString ChooseFile()
{
    WideString FileName;
    return WidePromptForFileName(FileName, AnyFileFilter, u"", u"", u"", false) ? FileName : WideString();
}

void RegisterMainFormClasses()
{
    // The static local runs the registrations once, however many main forms are made. The
    // constructor calls this before ConstructBaseClassForm.
    static const bool Registered = (RegisterOrvActionClasses(), RegisterOrvMenuClasses(),
                                    RegisterOrvStandardActionClasses(), RegisterOrvStdControlClasses(),
                                    RegisterOrvExtControlClasses(), RegisterOrvCommonControlClasses(),
                                    RegisterOrvComboBoxQVClasses(), RegisterOrvDialogClasses(), true);
    (void)Registered;
}

// The three pictures of the address book, from the resources.
void LoadIDImages(TImageList* Images)
{
    // The order gives the pictures the indexes 0, 1 and 2, which the IDImage constants used by
    // UpdateAddressList have to match.
    for (const char16_t* Name : {u"ORVCRYPT_ID_NOTTRUSTED", u"ORVCRYPT_ID_EXPIRED", u"ORVCRYPT_ID_TRUSTED"}) {
        TBitmap Picture;
        Picture.LoadFromResourceName(HInstance, Name);
        Images->AddScaled(&Picture, Name);
    }
}

} // namespace

std::vector<WideString> SplitRecipients(const WideString& Text)
{
    TOrvStringList List;
    const std::size_t Semicolon = Text.find(u';');
    if (Semicolon != WideString::npos && Semicolon > 0)
        List.SetDelimiter(u';');
    List.SetDelimitedText(Text);
    std::vector<WideString> Result;
    for (int Index = 0; Index < List.Count(); ++Index)
        if (const WideString Address = Trim(List.Get(Index)); !Address.empty())
            Result.push_back(Address);
    return Result;
}

TOrvCryptMainForm::TOrvCryptMainForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    RegisterMainFormClasses();
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    SetCaption(u"OrvCrypt " + FullVerToStr(GetFullVer(GetExeFileName()), 1));

    IDImages = new TImageList(this);
    LoadIDImages(IDImages);
    DigitalIDListView = new TOrvListViewQV(this);
    DigitalIDListView->SetParent(AddressBookTab);
    DigitalIDListView->SetAlign(alClient);
    DigitalIDListView->SetViewStyle(vsReport);
    DigitalIDListView->SetReadOnly(true);
    DigitalIDListView->SetRowSelect(true);
    DigitalIDListView->SetHideSelection(false);
    DigitalIDListView->SetSmallImages(IDImages);
    DigitalIDListView->SetPopupMenu(ListPopupMenu);
    DigitalIDListView->OnSelectItem = [this](TObject*, TListItem*, bool) { UpdateSelectionActions(); };
    // A double click opens the properties. The handler ignores its sender, so null will do.
    DigitalIDListView->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int, int) {
        if (Button == mbLeft && (Shift & ssDouble) != 0)
            EditPropertiesActionExecute(nullptr);
    };
    // The first caption is the item's own text and the other five are its subitems, in the order
    // in which UpdateAddressList adds them. The width of 80 lasts until that method sizes the
    // columns to their content.
    for (const char16_t* Caption :
         {u"Email Address", u"Issued By", u"Expiration", u"Trusted", u"Unsent Files", u"Thumbprint"}) {
        TOrvListColumn* Column = DigitalIDListView->Columns()->Add();
        Column->SetCaption(Caption);
        Column->SetWidth(80);
    }

    FIDs = std::make_unique<TDigitalIDList>();
    // A first start centres the window: a window's position here is that of
    // its client area, so the top left corner would put its title bar above
    // the screen. Later starts restore where the user left it.
    const TSize Screen = WidgetSet().GetScreenSize();
    // On a screen of 1920 by 1080 a window of 800 by 600 goes to 560, 240. This has to come before
    // LoadForm, or it would undo the restored position.
    SetBounds((Screen.cx - Width()) / 2, (Screen.cy - Height()) / 2, Width(), Height());
    Options()->LoadForm(WideString(PlacementKey), this);
    // Started last, so that a tick finds the controls it refreshes already built.
    FRefreshTimer = WidgetSet().SetTimer(100, [this] { RefreshTick(); });
}

// The refresh timer goes with the form however the form ends: one made on the
// stack is destroyed without BeforeDestruction, and a tick after that would
// reach a form that is gone.
TOrvCryptMainForm::~TOrvCryptMainForm()
{
    WidgetSet().KillTimer(FRefreshTimer);
}

void TOrvCryptMainForm::BeforeDestruction()
{
    // Saved while the window still has its bounds, before the base class begins to take the form
    // down.
    Options()->SaveForm(WideString(PlacementKey), this);
    TOrvFormQV::BeforeDestruction();
}

const TClassInfo& TOrvCryptMainForm::StaticClassInfo()
{
    // DigitalIDListView and IDImages are absent from this table because the constructor creates
    // them itself.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptMainForm>(u"TOrvCryptMainForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"TopPanel", &TOrvCryptMainForm::TopPanel)
            .Field(u"MyCertLbl", &TOrvCryptMainForm::MyCertLbl)
            .Field(u"MyCertBox", &TOrvCryptMainForm::MyCertBox)
            .Field(u"PageControl1", &TOrvCryptMainForm::PageControl1)
            .Field(u"AddressBookTab", &TOrvCryptMainForm::AddressBookTab)
            .Field(u"OpenDialog", &TOrvCryptMainForm::OpenDialog)
            .Field(u"EditDeleteAction", &TOrvCryptMainForm::EditDeleteAction)
            .Field(u"EditPropertiesAction", &TOrvCryptMainForm::EditPropertiesAction)
            .Field(u"ToolsUnsentCachedFilesAction", &TOrvCryptMainForm::ToolsUnsentCachedFilesAction)
            .Field(u"MainMenu1", &TOrvCryptMainForm::MainMenu1)
            .Field(u"ListPopupMenu", &TOrvCryptMainForm::ListPopupMenu)
            .Method(u"FormShow", &TOrvCryptMainForm::FormShow)
            .Method(u"FormActivate", &TOrvCryptMainForm::FormActivate)
            .Method(u"MyCertBoxChange", &TOrvCryptMainForm::MyCertBoxChange)
            .Method(u"FileOpenActionExecute", &TOrvCryptMainForm::FileOpenActionExecute)
            .Method(u"FileOpenFromBase64TextActionExecute", &TOrvCryptMainForm::FileOpenFromBase64TextActionExecute)
            .Method(u"FileEncryptFileForRecipientActionExecute",
                    &TOrvCryptMainForm::FileEncryptFileForRecipientActionExecute)
            .Method(u"FileEncryptFileAndSendToRecipientActionExecute",
                    &TOrvCryptMainForm::FileEncryptFileAndSendToRecipientActionExecute)
            .Method(u"FileCreateSignedFileActionExecute", &TOrvCryptMainForm::FileCreateSignedFileActionExecute)
            .Method(u"FileTestSignedFileActionExecute", &TOrvCryptMainForm::FileTestSignedFileActionExecute)
            .Method(u"EditDeleteActionExecute", &TOrvCryptMainForm::EditDeleteActionExecute)
            .Method(u"EditPropertiesActionExecute", &TOrvCryptMainForm::EditPropertiesActionExecute)
            .Method(u"IDSelectedUpdate", &TOrvCryptMainForm::IDSelectedUpdate)
            .Method(u"ToolsYourDigitalIDOptionsExecute", &TOrvCryptMainForm::ToolsYourDigitalIDOptionsExecute)
            .Method(u"ToolsUnsentCachedFilesActionExecute", &TOrvCryptMainForm::ToolsUnsentCachedFilesActionExecute)
            .Method(u"ToolsUnsentCachedFilesActionUpdate", &TOrvCryptMainForm::ToolsUnsentCachedFilesActionUpdate)
            .Method(u"HelpAboutActionExecute", &TOrvCryptMainForm::HelpAboutActionExecute)
            .Build();
    return Info;
}

void TOrvCryptMainForm::UpdateAddressList()
{
    // Held by a unique_ptr, so the message also disappears when building the list throws.
    std::unique_ptr<TOrvFlashForm> Flash(FlashMessage(u"Building Address Book for OrvCrypt"));
    TOrvListItems* Items = DigitalIDListView->Items();
    Items->BeginUpdate();
    // Read before Clear, which takes the selection away with the items.
    const int Remembered = DigitalIDListView->ItemIndex();
    // The items go before FIDs is rebuilt, so that none is left pointing to an ID the list has
    // released.
    Items->Clear();
    try {
        // IDs that are not trusted are listed too, so that the user can see them and change their
        // trust.
        FIDs->BuildList(WideString(StoreAddressBook), false);
        const TDateTime Today = Date();
        for (int Index = 0; Index < FIDs->Count(); ++Index) {
            TDigitalID* ID = FIDs->GetItem(Index);
            OrvListViewItemQV* Item = DigitalIDListView->AddQVItem(ListItemClassOf<OrvListViewItemQV>(), Index);
            Item->SetCaption(ID->SubjectEmail);
            // Trust is tested first, so an expired ID that is not trusted shows as not trusted.
            // Date() has no time of day: an ID that ends at 14:00 today still counts as valid
            // until tomorrow.
            Item->SetImageIndex(!ID->GetIsTrusted() ? IDImageNotTrusted
                                : Today > ID->ValidTo ? IDImageExpired
                                                      : IDImageTrusted);
            // Counted by address, so two IDs of the same address show the same number; zero is
            // shown as an empty cell.
            const int Unsent = NumberOfCachedFiles(ID->SubjectEmail);
            for (const WideString& Text : {ID->IssuerName, DateToStr(ID->ValidTo), ID->GetTrustComment(),
                                           Unsent == 0 ? WideString() : IntToStr(Unsent), ID->Thumbprint})
                Item->SubItems()->Add(Text);
            // The item only borrows the ID; SelectedID casts this pointer back, so nothing but a
            // TDigitalID may be stored here.
            Item->SetData(ID);
            if (!ID->Preferred)
                Item->SetFontColor(clGrayText);
        }
    } catch (...) {
        // Pairs with BeginUpdate on the failing path too; otherwise the list view would stay in
        // its update state.
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
    AutoSizeAllColumns(DigitalIDListView);
    // Keeps the selection at the same row: with row 4 remembered and four items left, row 3 is
    // selected. A remembered -1 stays "nothing selected".
    if (Items->Count() > 0)
        DigitalIDListView->SetItemIndex(Remembered < Items->Count() ? Remembered : Items->Count() - 1);
    // The rows now stand for new ID objects, so the actions are brought up to date even if the
    // selected index is the same.
    UpdateSelectionActions();
}

void TOrvCryptMainForm::UpdateSelectionActions()
{
    for (TOrvAction* Action : {EditDeleteAction, EditPropertiesAction, ToolsUnsentCachedFilesAction})
        Action->Update();
}

TDigitalID* TOrvCryptMainForm::SelectedID() const
{
    // Null when no row is selected; callers have to test for that.
    TOrvListItem* Item = DigitalIDListView->Selected();
    return Item ? static_cast<TDigitalID*>(Item->Data()) : nullptr;
}

void TOrvCryptMainForm::FormShow(TObject*)
{
    // Draws the window before the stores are read, so the user does not look at an unpainted frame
    // meanwhile.
    Repaint();
    UpdateAddressList();
}

void TOrvCryptMainForm::FormActivate(TObject*)
{
    InitMyCertList(MyCertBox);
}

void TOrvCryptMainForm::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == KeyF5) {
        InitMyCertList(MyCertBox);
        UpdateAddressList();
    }
    // F5 is passed on unchanged, so the base class sees it like any other key.
    TOrvFormQV::KeyDown(Key, Shift);
}

// Coming back to this window (after getting a digital ID in the browser, say)
// shows the own IDs as they are now.
void TOrvCryptMainForm::RefreshTick()
{
    TCustomForm* Active = Screen()->ActiveForm();
    // Acts only on the change from another form, or none, to this one. Without the comparison the
    // box would be refilled at every tick, about ten times a second, while the user works with it.
    if (Active == this && Active != FLastActiveForm)
        InitMyCertList(MyCertBox);
    FLastActiveForm = Active;
}

void TOrvCryptMainForm::MyCertBoxChange(TObject*)
{
    // Index -1 means that nothing is chosen; the stored thumbprint is then kept.
    if (MyCertBox->ItemIndex() >= 0)
        Options()->SetMyCertificateThumbprint(MyCertBox->Items()->Get(MyCertBox->ItemIndex()));
}

void TOrvCryptMainForm::FileOpenActionExecute(TObject*)
{
    if (OpenDialog->Execute())
        OpenOrvCryptFile(OpenDialog->FileName());
}

void TOrvCryptMainForm::FileOpenFromBase64TextActionExecute(TObject*)
{
    PromptForBase64Text();
}

void TOrvCryptMainForm::FileEncryptFileForRecipientActionExecute(TObject*)
{
    const WideString FileName = ChooseFile();
    if (FileName.empty())
        return;
    WideString Email;
    if (!PromptForRecipient(Email, true))
        return;
    PromptTo_Create_EncryptedFileForRecipient(FileName, Email);
}

void TOrvCryptMainForm::FileEncryptFileAndSendToRecipientActionExecute(TObject*)
{
    const WideString FileName = ChooseFile();
    if (FileName.empty())
        return;
    WideString Chosen;
    if (!PromptForRecipient(Chosen, false))
        return;
    // Each address gets its own call, with a container made for that recipient. No address in the
    // text means no call.
    for (const WideString& Email : SplitRecipients(Chosen))
        EncryptFileAndSendToEmailRecipient(FileName, Email, false, true, u"", u"", u"");
    // Sending can change the number of cached files, which the "Unsent Files" column shows.
    UpdateAddressList();
}

void TOrvCryptMainForm::FileCreateSignedFileActionExecute(TObject*)
{
    const WideString FileName = ChooseFile();
    if (!FileName.empty())
        PromptTo_Create_SignedFile(FileName);
}

void TOrvCryptMainForm::FileTestSignedFileActionExecute(TObject*)
{
    if (OpenDialog->Execute())
        TestFileSignature(OpenDialog->FileName());
}

void TOrvCryptMainForm::EditDeleteActionExecute(TObject*)
{
    const TDigitalID* ID = SelectedID();
    // The null test comes first because the question reads the ID's address. No, Cancel and
    // closing the box all leave the ID alone.
    if (!ID || WideMessageDlg(u"Are you sure you want to delete the certificate for \"" + ID->SubjectEmail + u"\"?",
                              mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // The trust stores are cleared along with the address book; otherwise an old trust or distrust
    // would apply again if the same certificate came back. The ID is used for the last time here,
    // before the update replaces it.
    for (WideStringView Store : {StoreTrustedPeople, StoreAddressBook, StoreDisallowed})
        ID->DeleteFromStore(WideString(Store));
    UpdateAddressList();
}

void TOrvCryptMainForm::EditPropertiesActionExecute(TObject*)
{
    // The list is rebuilt only when the dialog returns true, so otherwise the rows and their IDs
    // stay as they are.
    if (TDigitalID* ID = SelectedID(); ID && DisplayCertificateProperties(ID))
        UpdateAddressList();
}

void TOrvCryptMainForm::IDSelectedUpdate(TObject* Sender)
{
    // The cast is unchecked: this handler may be attached to TOrvAction objects only.
    static_cast<TOrvAction*>(Sender)->SetEnabled(SelectedID() != nullptr);
}

void TOrvCryptMainForm::ToolsYourDigitalIDOptionsExecute(TObject*)
{
    PromptToChooseMyCertificate(u"", u"");
    // The dialog may have stored another choice, which the box reads back from the options.
    InitMyCertList(MyCertBox);
}

void TOrvCryptMainForm::ToolsUnsentCachedFilesActionExecute(TObject*)
{
    const TDigitalID* ID = SelectedID();
    // The update handler disables this action while nothing is selected, so getting here without
    // an ID is an internal error and not a case to pass over in silence.
    if (!ID)
        throw EOrvInternalError(u"Internal Error: No Digital ID is selected.");
    // The address is read from the ID before the update below rebuilds the list that owns it.
    ShowUnsentFilesFor(ID->SubjectEmail, false);
    UpdateAddressList();
}

void TOrvCryptMainForm::ToolsUnsentCachedFilesActionUpdate(TObject*)
{
    const TDigitalID* ID = SelectedID();
    ToolsUnsentCachedFilesAction->SetEnabled(ID != nullptr);
    // The caption names the selected address, so this action needs its own update handler where
    // IDSelectedUpdate only switches an action on or off.
    ToolsUnsentCachedFilesAction->SetCaption(ID ? u"Unsent files for " + ID->SubjectEmail + u"..."
                                                : WideString(u"Unsent files"));
}

void TOrvCryptMainForm::HelpAboutActionExecute(TObject*)
{
    WideMessageDlg(Caption() + u"\r\n\r\nSigns and encrypts files for the people you exchange them with, and opens "
                               u"the files they send you.",
                   mtInformation, MsgDlgButton(mbOK), 0);
}
