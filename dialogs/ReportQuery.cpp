/*
 * Opens a query through a server-side, forward-only, read-only cursor; the cursor properties are
 * set before Open.
 */
#include "ReportQuery.h"

#include "AdoRecordset.h"
#include "ZelConnection.h"

void OpenReportQuery(TAdoRecordset& Rows, TOrvZelConnection* Connection, const WideString& SQL)
{
    Rows.CursorLocation = clUseServer;
    Rows.CursorType = ctOpenForwardOnly;
    Rows.LockType = ltReadOnly;
    Rows.Open(Connection->CheckEngine(), SQL, cmdText);
}
