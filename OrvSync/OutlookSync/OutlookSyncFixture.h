// Test support for the address-book synchronisation: the contact table of a
// fresh partner database beside an address book in a temporary folder, and
// runs of the contact engine over the two.
#pragma once

#include "ContactItem.h"
#include "ContactTableTestSupport.h"
#include "EasyContactOutlookSync.h"
#include "TempFolder.h"

#include "UnicodeText.h"

#include <map>
#include <fcntl.h>
#include <sys/stat.h>

class OutlookSyncFixture : public ContactTableFixture {
protected:
    OutlookSyncFixture()
    {
        ::mkdir(FStore.File("Contacts").c_str(), 0700);
        FRoots = {{u"Personal Folders", FStore.WidePath()}};
        FFolder = FolderFromPath(FRoots, u"Personal Folders/Contacts");
    }

    // An engine prepared on the contacts folder and analysed.
    std::unique_ptr<TEasyContactOutlookSync> Analyse(const std::vector<Integer>& IDs = {})
    {
        auto Engine = std::make_unique<TEasyContactOutlookSync>(nullptr);
        Engine->PrepareSettings(FContacts.get(), FRoots, u"Personal Folders/Contacts", IDs);
        Engine->UpdateSyncList();
        return Engine;
    }

    // The actions of the review list (creates included), by item description.
    std::map<WideString, TSyncAction> Actions(TEasyOutlookSync& Engine)
    {
        Engine.UpdateReconIDs(true);
        std::map<WideString, TSyncAction> Result;
        for (int I = 0; I < Engine.GetReconIDs()->Count(); ++I) {
            const TSyncItem* Item = Engine.GetSyncItemList()->GetSyncItem(Engine.GetReconIDs()->Get(I));
            Result[Item->Description] = Item->Action;
        }
        return Result;
    }

    // An address-book contact written as another program would.
    WideString WriteCard(const std::string& FileName, const std::string& Lines)
    {
        WriteItemFile(FFolder, Utf8ToUtf16(FileName), "BEGIN:VCARD\r\nVERSION:3.0\r\n" + Lines + "END:VCARD\r\n");
        return Utf8ToUtf16(FileName);
    }

    bool GoToLastName(const WideString& LastName)
    {
        for (FContacts->First(); !FContacts->Eof(); FContacts->Next())
            if (Text(u"LastName") == LastName)
                return true;
        return false;
    }

    // Moves the card's time a minute on, as if another program edited it then.
    void EditedLater(const TContactItem& Card)
    {
        const std::string Path = Utf16ToUtf8(FFolder.Directory + u"/" + Card.FileName());
        struct stat Info {};
        ::stat(Path.c_str(), &Info);
        timespec Times[2] = {Info.st_atim, Info.st_mtim};
        Times[1].tv_sec += 60;
        ::utimensat(AT_FDCWD, Path.c_str(), Times, 0);
    }

    std::vector<TContactItem> Cards()
    {
        std::vector<TContactItem> Items;
        for (const TMapiItemFile& File : ListItemFiles(FFolder))
            Items.push_back(TContactItem::Load(FFolder, File.FileName));
        return Items;
    }

    TTempFolder FStore;
    std::vector<TMapiRoot> FRoots;
    TMapiFolder FFolder;
};
