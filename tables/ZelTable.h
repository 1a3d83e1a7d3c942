// The table classes of the partner database below the per-table classes.
//
// TOrvZelTable binds one table of the database by its change channel: the
// channel's name without "sc" is the table's name, its command text and the
// first half of its key index's name ("Gift" and "GiftID"). Each table class
// passes its channel to this constructor (a base constructor cannot ask a
// descendant's override) and GetZelDataChangeType answers it.
//
// TOrvContactDetailTable is the base of the tables whose rows belong to one
// contact through ContactID (gifts, tasks, history, pictures).
#pragma once

#include "OrvTable.h"
#include "ZelChannels.h"

class TOrvZelConnection;

class TOrvZelTable : public TOrvSyncableTable {
public:
    explicit TOrvZelTable(TComponent* AOwner, TZelChannel Channel = scInactive);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The table's channel; scInactive for a table that is not one of the
    // database's own.
    virtual TZelChannel GetZelDataChangeType() const { return FZelChannel; }
    // The channel's name; without "sc" when StripPrefix ("Gift" for scGift).
    WideString GetTableTypeStr(bool StripPrefix) const override;

    TOrvZelConnection* GetConnection() const;
    // Refuses a connection that is not a partner-database connection
    // ("Wrong connection type.").
    void SetConnection(TADOConnection* Value) override;

protected:
    // A table-direct command without an index uses the key index, the table
    // name followed by "ID".
    void Loaded() override;

private:
    TZelChannel FZelChannel;
};

class TOrvContactDetailTable : public TOrvZelTable {
public:
    explicit TOrvContactDetailTable(TComponent* AOwner, TZelChannel Channel = scInactive);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Integer GetQContactID() const;
    void SetQContactID(Integer Value);

protected:
    void BindQuickFields() override;

private:
    TField* FContactID = nullptr;
};
