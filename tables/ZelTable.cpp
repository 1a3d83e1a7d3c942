/*
 * Sets up a server-side, table-direct ADO table from its channel. The constructor derives the
 * command text, SetConnection admits only partner-database connections so that GetConnection can
 * cast, and Loaded fills in a missing index. The contact detail class adds a cached ContactID
 * field, which BindQuickFields must have set before the getter or setter is used.
 */
#include "ZelTable.h"

#include "ZelConnection.h"

// ---- TOrvZelTable ----

TOrvZelTable::TOrvZelTable(TComponent* AOwner, TZelChannel Channel) : TOrvSyncableTable(AOwner), FZelChannel(Channel)
{
    SetCursorLocation(clUseServer);
    SetCommandType(cmdTableDirect);
    // During construction the virtual calls reach this class's own versions, which read
    // FZelChannel, already set by the initialiser list.
    SetCommandText(GetTableTypeStr(true));
    SetDataChangeType(GetZelDataChangeType());
}

const TClassInfo& TOrvZelTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelTable>(u"TOrvZelTable", &TOrvSyncableTable::StaticClassInfo()).Build();
    return Info;
}

WideString TOrvZelTable::GetTableTypeStr(bool StripPrefix) const
{
    return ZelChannelName(GetZelDataChangeType(), StripPrefix);
}

// The unchecked cast relies on the test in SetConnection; a null connection stays null.
TOrvZelConnection* TOrvZelTable::GetConnection() const { return static_cast<TOrvZelConnection*>(Connection()); }

void TOrvZelTable::SetConnection(TADOConnection* Value)
{
    // Null passes, so a table can be detached.
    if (Value != nullptr && dynamic_cast<TOrvZelConnection*>(Value) == nullptr)
        throw EOrvInternalError(u"Wrong connection type.");
    TOrvSyncableTable::SetConnection(Value);
}

void TOrvZelTable::Loaded()
{
    TOrvSyncableTable::Loaded();
    // An index name that is already set is kept.
    if (CommandType() == cmdTableDirect && IndexName().empty())
        SetIndexName(GetTableTypeStr(true) + u"ID");
}

// ---- TOrvContactDetailTable ----

TOrvContactDetailTable::TOrvContactDetailTable(TComponent* AOwner, TZelChannel Channel) : TOrvZelTable(AOwner, Channel) {}

const TClassInfo& TOrvContactDetailTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactDetailTable>(u"TOrvContactDetailTable", &TOrvZelTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvContactDetailTable::BindQuickFields()
{
    TOrvZelTable::BindQuickFields();
    FContactID = FieldByName(u"ContactID");
}

Integer TOrvContactDetailTable::GetQContactID() const { return FContactID->AsInteger(); }

void TOrvContactDetailTable::SetQContactID(Integer Value) { FContactID->SetAsInteger(Value); }
