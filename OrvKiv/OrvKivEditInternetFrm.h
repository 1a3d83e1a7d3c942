// The dialog that edits a contact's three e-mail addresses with their
// operational marks and the choice of the main e-mail, and, when the contact
// table has them, the eight web and network fields.
//
// An address typed into is marked operational; an empty one is not; an
// address whose mark is off is shown struck through. The main-e-mail list
// holds the non-empty addresses and keeps its choice while that address has
// text.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <array>

class IContactTable;

class TOrvEditContactInternetForm : public TOrvVynForm {
public:
    explicit TOrvEditContactInternetForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the current contact's addresses and, when the table has them,
    // its web fields; without them the web part is hidden and the window
    // ends below the third address.
    void Prepare(IContactTable* ContactTable);
    // Writes the addresses, their marks, the main e-mail and the web fields
    // (the table is editing).
    void WriteTo(IContactTable* ContactTable);

    // EmailIndex 1 to 3; EOrvInternalError "Internal Error: Unexpected
    // EmailType." for another.
    TOrvEdit* EmailEdit(int EmailIndex) const;
    TOrvCheckBox* EmailBox(int EmailIndex) const;

    void ContentChange(TObject* Sender);

    TOrvLabel* EmailLbl = nullptr;
    TOrvLabel* Email1Lbl = nullptr;
    TOrvLabel* Email2Lbl = nullptr;
    TOrvLabel* Email3Lbl = nullptr;
    TOrvEdit* Email1 = nullptr;
    TOrvEdit* Email2 = nullptr;
    TOrvEdit* Email3 = nullptr;
    TOrvCheckBox* CheckBox1 = nullptr;
    TOrvCheckBox* CheckBox2 = nullptr;
    TOrvCheckBox* CheckBox3 = nullptr;
    TOrvLabel* MainEmailLbl = nullptr;
    TOrvComboBox* PreferedEmailBox = nullptr;
    TOrvLabel* HomePageLbl = nullptr;
    TOrvLabel* PersonalWebLbl = nullptr;
    TOrvEdit* PersonalWeb = nullptr;
    TOrvLabel* BusinessWebLbl = nullptr;
    TOrvEdit* BusinessWeb = nullptr;
    TOrvLabel* MiscLbl = nullptr;
    TOrvLabel* CompNetworkNameLbl = nullptr;
    TOrvEdit* CompNetworkName = nullptr;
    TOrvLabel* FTPSiteLbl = nullptr;
    TOrvEdit* FTPSite = nullptr;
    TOrvLabel* FreeBusyAddrLbl = nullptr;
    TOrvEdit* FreeBusyAddr = nullptr;
    TOrvLabel* NetMeetingLbl = nullptr;
    TOrvLabel* NetMtgAliasLbl = nullptr;
    TOrvEdit* NetMtgAlias = nullptr;
    TOrvLabel* NetMtgServerLbl = nullptr;
    TOrvEdit* NetMtgServer = nullptr;
    TOrvLabel* UserCertificateLbl = nullptr;
    TOrvEdit* UserCertificate = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    // The web edits in the order of the web view's fields.
    std::array<TOrvEdit*, 8> WebEdits() const;
    void RebuildMainEmailBox();

    bool FHasWeb = false;
    bool FUpdating = false;
};

// The dialog for the table's current contact; OK writes and posts.
void EditContactInternetForm(IContactTable* ContactTable);
