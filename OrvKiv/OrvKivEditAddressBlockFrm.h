// The dialog in which the user writes the printed block of one address
// himself. The block the contact-format engine derives is shown beside it,
// notes tell which part of the address the typed block lacks, and "Restore
// Default" puts the derived block back. Whether the stored block counts as
// the user's own is left to the contact table's post rules.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class IContactTable;
class TSingleAddressInfo;

class TOrvEditContactAddressBlockForm : public TOrvVynForm {
public:
    explicit TOrvEditContactAddressBlockForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows address AddressType (1 home, 2 business, 3 other) of the
    // current contact: its stored block without the inspection line the
    // post rules put on top, and the derived block.
    void Prepare(IContactTable* ContactTable, int AddressType);
    // Writes the block, trimmed, into the address (the table is editing).
    void WriteTo();

    void BlockMemoChange(TObject* Sender);
    void DefaultBtnClick(TObject* Sender);

    TOrvMemo* BlockMemo = nullptr;
    TOrvLabel* DefaultLbl = nullptr;
    TOrvMemo* DefaultMemo = nullptr;
    TOrvLabel* NotesLbl = nullptr;
    TOrvMemo* NotesMemo = nullptr;
    TOrvButton* DefaultBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    TSingleAddressInfo* FAddress = nullptr;
};

// The dialog for address AddressType of the table's current contact; OK
// writes and posts.
void EditContactAddressBlock(IContactTable* ContactTable, int AddressType);
