// The drop-down boxes of digital IDs: the user's own trusted IDs (the main
// window's and the own-ID dialog's "My Digital ID") and the recipients, each
// entry's caption the value the box gives (a thumbprint or an address) and
// its columns the address, the validity period and the issuer.
#pragma once

#include "SysUtils.h"

class TOrvComboBoxQV;

// Fills Box with the trusted IDs of "MY" and selects the stored choice; when
// none is selected but there are IDs, selects the first and stores it.
void InitMyCertList(TOrvComboBoxQV* Box);
// Fills Box with the preferred trusted IDs of "AddressBook" and, unless
// AddressBookOnly, the addresses that have cached files and no such ID
// (marked "(Invited)").
void FillRecipientBox(TOrvComboBoxQV* Box, bool AddressBookOnly);
