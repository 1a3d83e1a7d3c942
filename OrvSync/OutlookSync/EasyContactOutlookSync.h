// Contacts kept in step with an address book of the store.
#pragma once

#include "EasyOutlookSync.h"

class TContactMatchObject : public TMatchObject {
public:
    WideString AccountIDs;
    WideString FirstName;
    WideString SpouseName;
    WideString LastName;
    WideString CompanyName;
    WideString HomeStreet;
    WideString HomeCity;
    WideString HomeState;
};

class TEasyContactOutlookSync : public TEasyOutlookSync {
public:
    using TEasyOutlookSync::TEasyOutlookSync;

protected:
    TMapiItemKind ItemKind() const override { return mkContact; }
    WideString MsgClass() const override { return u"IPM.Contact"; }
    std::unique_ptr<TMapiItem> OpenItem(const WideString& FileName) override;
    std::unique_ptr<TMapiItem> OpenListedItem(const TMapiItemFile& File) override;
    std::unique_ptr<TMapiItem> NewItem() override;
    std::unique_ptr<TMatchObject> CreateMatchObject(const TMapiItem& Item) override;
    // By donor account ids, then by names without asking, then by names
    // confirmed by the user (refused candidates are remembered in NotIDs).
    void TryToMatchRemainingItems() override;
    void GenerateDisplayNamesForMatchObjects() override;
    void CopyOrvTableToOutlook(TMapiItem& Item) override;
    void CopyOutlookToOrvTable(const TMapiItem& Item) override;

private:
    void MatchByAccountIDs();
    void MatchByName(bool Quiet);
};
