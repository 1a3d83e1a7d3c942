// The signing tool's main window: the user's own digital ID to sign with,
// the address book of other people's digital IDs (their trust, expiry and
// files waiting for them), and the menus that start every operation.
#pragma once

#include "OrvActnList.h"
#include "OrvMenus.h"
#include "OrvQVForms.h"

#include <memory>

class TDigitalIDList;
class TDigitalID;
class TImageList;
class TOrvComboBoxQV;
class TOrvLabel;
class TOrvListViewQV;
class TOrvOpenDialog;
class TOrvPageControl;
class TOrvPanel;
class TOrvTabSheet;

// Images of the address book: not trusted, trusted but expired, trusted.
inline constexpr int IDImageNotTrusted = 0;
inline constexpr int IDImageExpired = 1;
inline constexpr int IDImageTrusted = 2;

class TOrvCryptMainForm : public TOrvFormQV {
public:
    explicit TOrvCryptMainForm(TComponent* AOwner);
    ~TOrvCryptMainForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvComboBoxQV* MyCertBox = nullptr;
    TOrvListViewQV* DigitalIDListView = nullptr;

    // Rebuilds the address book from the "AddressBook" store.
    void UpdateAddressList();
    // The ID of the selected row, or null.
    TDigitalID* SelectedID() const;

    void FormShow(TObject*);
    void FormActivate(TObject*);
    void MyCertBoxChange(TObject*);
    void FileOpenActionExecute(TObject*);
    void FileOpenFromBase64TextActionExecute(TObject*);
    void FileEncryptFileForRecipientActionExecute(TObject*);
    void FileEncryptFileAndSendToRecipientActionExecute(TObject*);
    void FileCreateSignedFileActionExecute(TObject*);
    void FileTestSignedFileActionExecute(TObject*);
    void EditDeleteActionExecute(TObject*);
    void EditPropertiesActionExecute(TObject*);
    void IDSelectedUpdate(TObject* Sender);
    void ToolsYourDigitalIDOptionsExecute(TObject*);
    void ToolsUnsentCachedFilesActionExecute(TObject*);
    void ToolsUnsentCachedFilesActionUpdate(TObject*);
    void HelpAboutActionExecute(TObject*);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void BeforeDestruction() override;

private:
    void RefreshTick();
    // The commands that act on the selected ID, as the selection changes:
    // the menu bar's lists show them without asking them first.
    void UpdateSelectionActions();

    TOrvPanel* TopPanel = nullptr;
    TOrvLabel* MyCertLbl = nullptr;
    TOrvPageControl* PageControl1 = nullptr;
    TOrvTabSheet* AddressBookTab = nullptr;
    TOrvOpenDialog* OpenDialog = nullptr;
    TOrvAction* EditDeleteAction = nullptr;
    TOrvAction* EditPropertiesAction = nullptr;
    TOrvAction* ToolsUnsentCachedFilesAction = nullptr;
    TOrvMainMenu* MainMenu1 = nullptr;
    TOrvPopupMenu* ListPopupMenu = nullptr;
    TImageList* IDImages = nullptr;
    std::unique_ptr<TDigitalIDList> FIDs;
    Cardinal FRefreshTimer = 0;
    TCustomForm* FLastActiveForm = nullptr;
};

// Splits what the user typed as recipients: by ";" when it holds one after
// its first character, else as delimited text (commas, blanks, quotes).
std::vector<WideString> SplitRecipients(const WideString& Text);
