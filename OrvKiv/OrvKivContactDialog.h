// What the contact dialogs share: the contact's rows behind IContactTable,
// and the save of a dialog's values through the table's edit and post.
//
// A dialog writes only through the views and leaves every derived text to
// the table's post rules. When those rules refuse the row, the edit is
// cancelled, the user sees the error, and the dialog opens again with what
// he typed, so nothing he entered is lost and the table is never left half
// edited.
#pragma once

#include "SysTypes.h"

#include <functional>

class IContactTable;
class IOrvTable;
class TCustomForm;
class TObject;
class TOrvCheckBox;
class TOrvEdit;

// The table's rows; EOrvInternalError when the table gives no IOrvTable.
IOrvTable* ContactRows(IContactTable* ContactTable);

// The current contact's ShortName, the caption of every contact dialog.
WideString ContactDialogCaption(IContactTable* ContactTable);

// Puts the table into edit state, lets Write set the values and posts. On
// a failure the edit is cancelled and the error shown (Form its sender);
// False then.
bool SaveContactDialog(TCustomForm* Form, IContactTable* ContactTable, const std::function<void()>& Write);
// The same for a new row: the table appends, Write sets the values and the
// table posts; a refused row is cancelled (nothing appended) and shown.
bool AppendContactDialog(TCustomForm* Form, IContactTable* ContactTable, const std::function<void()>& Write);

// Shows Form modally until the user cancels or Write's values are posted:
// after OK the table is put into edit state, Write sets the values and the
// table posts. True when posted.
bool ShowContactDialog(TCustomForm& Form, IContactTable* ContactTable, const std::function<void()>& Write);

// An entry and the check box that says it is in use (a phone number, an
// e-mail address): an empty entry is not in use, typing into one (Sender the
// entry) marks it in use, and it is struck out while it is not.
void FollowOperationalMark(TOrvEdit* Edit, TOrvCheckBox* Box, TObject* Sender);
