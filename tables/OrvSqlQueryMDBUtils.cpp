/*
 * Reads the partner database's path from the registry and hands it out only after checking that
 * the file is there.
 */
#include "OrvSqlQueryMDBUtils.h"

#include "OrvQVRegistry.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

namespace {
ORV_RESOURCESTRING(OrvSqlQueryMDBUtils, SNoOrvZelDatabase,
                   "There is no current OrvZel database to open.  Open a database in OrvZel and try again.");
} // namespace

WideString CurrentOrvZelDatabaseFile()
{
    TOrvRegistryQV Registry;
    WideString FileName;
    if (Registry.OpenKeyReadOnly(WideString(ZelDataRegistryKey) + u"\\" + WideString(ZelRegistrySubKey)))
        FileName = Registry.ReadStringDef(u"MdbFileName", u"");
    // A key that does not open leaves FileName empty, so it ends in the same error as a missing
    // file.
    if (FileName.empty() || !WideFileExists(FileName))
        throw ENoOrvZelDatabase(WideLoadResString(&SNoOrvZelDatabase));
    return FileName;
}
