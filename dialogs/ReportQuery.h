// The read-only, forward-only query the report computations walk once.
#pragma once

#include "SysTypes.h"

class TAdoRecordset;
class TOrvZelConnection;

void OpenReportQuery(TAdoRecordset& Rows, TOrvZelConnection* Connection, const WideString& SQL);
