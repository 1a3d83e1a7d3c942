// What the field-by-index views of a contact share: putting the contact
// table into edit state before a rule writes, and telling whether the user
// changed a field in the current edit.
#pragma once

#include "SysTypes.h"

class TDataSet;
class TField;

// Puts the data set into edit state unless it is editing or inserting.
void EnsureEditing(TDataSet* DataSet);

// The field's text differs from the one it had when the row was read (for a
// row being inserted: from the row's initial value).
bool TextChangedInEdit(const TField* Field);
