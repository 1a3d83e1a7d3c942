// The commands that start a synchronisation with the address book or
// calendar, import contacts from it, or send one contact to it at once.
#pragma once

#include "MapiStore.h"
#include "SysTypes.h"

#include <functional>
#include <memory>
#include <vector>

class TEasyOutlookSync;
class TEasyOutlookSyncForm;
class TOrvZelTable;

// Shows the wizard over the engine (modeless); the wizard owns the engine
// and runs ReleaseSession (giving the shared session back) when it closes.
TEasyOutlookSyncForm* LaunchOutlookSyncSession(std::unique_ptr<TEasyOutlookSync> Engine, bool ImportOnly,
                                               std::function<void()> ReleaseSession);
// IDs empty: every contact; else the contacts of a group sent.
void DoEasyOutlookSync_Contacts(const std::vector<Integer>& IDs, bool ImportOnly);
void DoImportContacts();
void DoEasyOutlookSync_Tasks();
void DoEasyOutlookSync_Appts();
// Writes the contact into the address book now: into its linked card, else
// the card found by names and home address or by full name, else a new one;
// the pair counts as in step afterwards. Through the shared session and the
// data module's contact table.
void SendContactToOutlook(Integer ContactID);
// The same over a given table and address book.
void SendContactToAddressBook(TOrvZelTable* Contacts, const std::vector<TMapiRoot>& Roots,
                              const WideString& ContactsPath, bool WithRTF, Integer ContactID);
