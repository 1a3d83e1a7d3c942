// The partner database that the linked query database points at: the one
// the main program had open last (its registry value), wherever the caller
// runs from.
#pragma once

#include "OrvSysUtils.h"

// There is no partner database to link to.
class ENoOrvZelDatabase : public EOrvGeneralError {
public:
    using EOrvGeneralError::EOrvGeneralError;
};

// The file of the current partner database; raises ENoOrvZelDatabase ("There
// is no current OrvZel database to open.  Open a database in OrvZel and try
// again.") when none is recorded or the recorded file is gone.
WideString CurrentOrvZelDatabaseFile();
