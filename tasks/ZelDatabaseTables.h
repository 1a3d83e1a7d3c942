// The table of a slot of the partner-database component, as the class the
// caller needs; the assigned-check names the table when it is missing.
#pragma once

#include "OrvQVUtils.h"
#include "ZelConnection.h"

template <class T>
T* DatabaseTable(TOrvZelDatabase* Database, TOrvZelDatabase::TTableSlot Slot, const WideString& Name)
{
    ForceAssigned(Database, u"Database");
    auto* table = dynamic_cast<T*>(Database->Table(Slot));
    ForceAssigned(table, Name);
    return table;
}
