/*
 * Leaves a running edit or insert untouched, and compares field values as text, not by type.
 */
#include "OrvKivViewUtils.h"

#include "DB.h"
#include "OrvDB.h"
#include "SysUtils.h"
#include "Variants.h"

void EnsureEditing(TDataSet* DataSet)
{
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
        DataSet->Edit();
}

bool TextChangedInEdit(const TField* Field)
{
    return VarToWideStr(Field->OldValue()) != GetAsWideString(Field);
}
