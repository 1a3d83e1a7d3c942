// The select-contact dialog as the address matching's question.
#pragma once

#include "OrvWebAddressMatch.h"

class TOrvContactTable;

// The "Select a contact..." dialog with "&No Match", opened on the donor's
// account name.
TSelectContactPrompt MakeSelectContactPrompt(TOrvContactTable* Contacts);
