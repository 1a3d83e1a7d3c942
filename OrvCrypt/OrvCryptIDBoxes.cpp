/*
 * Builds a short-lived TDigitalIDList from one store per call and turns its IDs into box items.
 * The first argument of each Add is the value that Items() is later searched for and read by.
 * InitMyCertList also brings the selection and the stored option into line.
 */
#include "OrvCryptIDBoxes.h"

#include "DateTimeText.h"
#include "OrvClasses.h"
#include "OrvComboBoxQV.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptOptions.h"
#include "OrvQVUtils.h"

namespace {

std::vector<WideString> Columns(const TDigitalID& ID)
{
    return {ID.SubjectEmail + u" ", DateToStr(ID.ValidFrom) + u" - " + DateToStr(ID.ValidTo) + u" ", ID.IssuerName};
}

} // namespace

void InitMyCertList(TOrvComboBoxQV* Box)
{
    Box->ItemsQV()->Clear();
    TDigitalIDList Own;
    Own.BuildList(WideString(StoreMy), true);
    for (int Index = 0; Index < Own.Count(); ++Index)
        Box->ItemsQV()->Add(Own.GetItem(Index)->Thumbprint, Columns(*Own.GetItem(Index)));
    const WideString Chosen = Options()->GetMyCertificateThumbprint();
    Box->SetItemIndex(Box->Items()->IndexOf(Chosen));
    // A stored thumbprint that is not listed gives index -1 and is replaced by the first one; with
    // an empty box the stored choice is left as it was.
    if (Box->ItemIndex() < 0 && Box->Items()->Count() > 0) {
        Box->SetItemIndex(0);
        Options()->SetMyCertificateThumbprint(Box->Items()->Get(0));
    }
}

void FillRecipientBox(TOrvComboBoxQV* Box, bool AddressBookOnly)
{
    Box->ItemsQV()->Clear();
    TDigitalIDList Known;
    Known.BuildList(WideString(StoreAddressBook), true);
    for (int Index = 0; Index < Known.Count(); ++Index)
        if (const TDigitalID* ID = Known.GetItem(Index); ID->Preferred)
            Box->ItemsQV()->Add(ID->SubjectEmail, Columns(*ID));
    if (AddressBookOnly)
        return;
    TOrvStringList Folders;
    GetDirsInPath(Options()->CachedPath(u""), &Folders);
    for (int Index = 0; Index < Folders.Count(); ++Index) {
        const WideString Email = EmailOfCacheFolderName(WideExtractFileName(Folders.Get(Index)));
        // The address book entries are already in the box, so an address with a preferred ID is
        // not repeated as invited.
        if (NumberOfCachedFiles(Email) > 0 && Box->Items()->IndexOf(Email) < 0)
            Box->ItemsQV()->Add(Email, {Email + u" ", u"(Invited)"});
    }
}
