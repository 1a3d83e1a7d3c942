// The "Edit Contact Address" dialog: only the three addresses of a contact,
// their phones and the mailing address. It saves on OK when something
// changed; Customize Block... saves the same way and then opens the
// address-block dialog for the shown address. A save the table refuses
// (an unknown country, a post rule) is shown and the dialog stays open with
// what the user typed.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class IContactTable;
class TContactAddressFrame;

class TOrvEditContactAddressForm : public TOrvVynForm {
public:
    explicit TOrvEditContactAddressForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void Prepare(IContactTable* ContactTable, int AddressType);
    bool Modified() const { return FModified; }

    void OKBtnClick(TObject* Sender);
    void CustomizeBlockBtnClick(TObject* Sender);

    TOrvGroupBox* AddressGroupBox = nullptr;
    TContactAddressFrame* ContactAddressFrame = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* CustomizeBlockBtn = nullptr;

private:
    // True when nothing needed saving or the save was posted.
    bool Save();
    void AddressChanged(TObject* Sender);
    void UpdateCustomizeBlock();

    IContactTable* FContactTable = nullptr;
    bool FModified = false;
};

// Shows the dialog for the current contact with AddressType (1 to 3) shown.
void EditContactAddressForm(IContactTable* ContactTable, int AddressType);
