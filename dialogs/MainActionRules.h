// When each command of OrvZel's main window is available: one table of
// rules over the few conditions that decide it, so the whole of the main
// window's availability can be read, and tested, in one place.
#pragma once

#include "SysTypes.h"

// The conditions the rules look at, read at idle time.
struct TMainCommandConditions {
    bool Connected = false;      // a database is open
    bool ContactsActive = false; // the contacts window is the active MDI child
    bool Word = false;           // a word processor is installed (fixed at start)
    bool AddressBook = false;    // the address-book store can be reached (fixed at start)
    bool Editing = false;        // the shown contact, its gifts or its picture has a pending edit
    bool QueryDatabaseLinked = false;
    bool OrvSyncKept = false;
    bool OrvCryptKept = false;
    bool NewDatabasePossible = false; // the first-contact editor is installed
};

struct TCommandAvailability {
    bool Enabled = true;
    bool Visible = true;
};

// The availability of the action or submenu Name of the main window; false
// when the table has no rule for Name (the command is then always available,
// as are the standard edit actions, which follow the focused control).
bool MainCommandAvailability(const WideString& Name, const TMainCommandConditions& Conditions,
                             TCommandAvailability& Availability);

// Whether the user's address-book store is there or can be made where its
// profile points.
bool AddressBookStoreAvailable();
