// Tasks kept in step with a task list of the calendar store, appointments
// with a calendar; both link to the contacts of an address book.
#pragma once

#include "EasyOutlookSync.h"
#include "OrvOutlookTaskSyncUtil.h"

class TOrvCoreTaskTable;

class TTaskApptMatchObject : public TMatchObject {
public:
    // The record id of the contact the item links to, -1 for none.
    Integer ContactID = -1;
    WideString Subject;
};

class TEasyTaskApptOutlookSync : public TEasyOutlookSync {
public:
    using TEasyOutlookSync::TEasyOutlookSync;

    // Binds the contact table and the address book that links lead to.
    // Raises EOrvGeneralError when the folder is missing or holds other items.
    void PrepTaskApptSync(TOrvZelTable* AContactTable, const std::vector<TMapiRoot>& Roots,
                          const WideString& ContactsPath);

protected:
    std::unique_ptr<TMapiItem> OpenItem(const WideString& FileName) override;
    std::unique_ptr<TMapiItem> OpenListedItem(const TMapiItemFile& File) override;
    std::unique_ptr<TMapiItem> NewItem() override;
    std::unique_ptr<TMatchObject> CreateMatchObject(const TMapiItem& Item) override;
    // By the linked contact and the description, without regard to case.
    void TryToMatchRemainingItems() override;
    void GenerateDisplayNamesForMatchObjects() override;

    TOrvCoreTaskTable* Tasks() const;
    TOrvZelTable* ContactTable = nullptr;
    TContactsFolder ContactsFolder;
};

class TEasyTaskOutlookSync : public TEasyTaskApptOutlookSync {
public:
    using TEasyTaskApptOutlookSync::TEasyTaskApptOutlookSync;

protected:
    TMapiItemKind ItemKind() const override { return mkTask; }
    WideString MsgClass() const override { return u"IPM.Task"; }
    void CopyOrvTableToOutlook(TMapiItem& Item) override;
    void CopyOutlookToOrvTable(const TMapiItem& Item) override;
};

class TEasyApptOutlookSync : public TEasyTaskApptOutlookSync {
public:
    using TEasyTaskApptOutlookSync::TEasyTaskApptOutlookSync;

protected:
    TMapiItemKind ItemKind() const override { return mkAppointment; }
    WideString MsgClass() const override { return u"IPM.Appointment"; }
    void CopyOrvTableToOutlook(TMapiItem& Item) override;
    void CopyOutlookToOrvTable(const TMapiItem& Item) override;
};
