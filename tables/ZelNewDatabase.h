// Creating a new partner database with its starting rows and the user's own
// first contact, and the interactive "new database" flow of the main window.
//
// Invariant: the new file is built under a name of its own in the target's
// folder and takes the target's name (replacing a file there, possibly the
// database that was open) only when it is complete, first contact included.
// A creation that fails or is killed leaves any file under the target's
// name as it was.
#pragma once

#include "SysTypes.h"

#include <functional>

class IContactTable;
class TOrvZelDatabase;

// The contact editor for the user's own first contact: the contact table's
// interface, the key the new contact must get, the registry key whose
// "CountryID" value gives the country when the address has none, and
// whether the contact is an organisation. The contact editor's module
// installs it; it shows the editor modally and stores the contact.
using TAddFirstContactForm = std::function<void(IContactTable* ContactTable, Integer FirstContactID,
                                                const WideString& RegistryKey, bool IsOrganization)>;
TAddFirstContactForm SetAddFirstContactForm(TAddFirstContactForm Form);
// Whether the contact editor's module has installed its editor: without one
// no new database can be made.
bool FirstContactFormInstalled();
// Calls the installed editor; without one raises EOrvInternalError.
void AskForFirstContact(IContactTable* ContactTable, Integer FirstContactID, const WideString& RegistryKey,
                        bool IsOrganization);

// The key of the user's own contact in a new database.
inline constexpr Integer FirstContactID = 1;

// Writes the starting rows of a new database: the organisation "None" with
// key 0, the seed rows of the eight seeded lists (history types before task
// types), the country list, and the user's own contact (asked for).
void InitTables(const WideString& FileName, const WideString& Password);

// The whole new database under FileName (see the invariant above).
void NewOrvZel_Database(const WideString& FileName, const WideString& Password);

// Asks for the new file's name; unless cancelled closes the database,
// creates the new one and opens it. When the creation fails the database
// stays closed and the error passes on.
void PromptForNew_OrvZel_Database(TOrvZelDatabase* Database);
