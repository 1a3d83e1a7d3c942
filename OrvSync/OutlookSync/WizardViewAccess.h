// What the wizard's tests read and do in its list views and notebook. The
// list views live in their own test file: their header and the database's
// cannot share one translation unit.
#pragma once

#include "SysTypes.h"

class TOrvListView;
class TOrvPageControl;

int ViewRowCount(TOrvListView* View);
WideString ViewRowCaption(TOrvListView* View, int Row);
WideString ViewRowSubItem(TOrvListView* View, int Row);
void CheckViewRow(TOrvListView* View, const WideString& Caption);
// Whether the row captioned Caption is checked; false when there is none.
bool ViewRowChecked(TOrvListView* View, const WideString& Caption);
int ActivePageOf(TOrvPageControl* Notebook);
