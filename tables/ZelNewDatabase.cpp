/*
 * Builds a complete partner database in a working file and then moves it to the target name. The
 * schema comes first, then the seed rows and countries, then the user's own contact through an
 * installed editor function, which keeps this code independent of the editor's module. An
 * exception at any step skips the move.
 */
#include "ZelNewDatabase.h"

#include "Controls.h"
#include "Files.h"
#include "NewOrvZel.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDialogs.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVUtils.h"
#include "OrvSeededTables.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelBuildingFile.h"
#include "ZelConnection.h"

namespace {
ORV_RESOURCESTRING(ZelNewDatabase, SNewDatabaseTitle, "New OrvZel Database");
ORV_RESOURCESTRING(ZelNewDatabase, SNoContactEditor, "Internal Error: No contact editor for the first contact.");

// A static inside a function is built on first use, so an editor can be installed even while other
// modules' globals are still being initialised.
TAddFirstContactForm& FirstContactForm()
{
    static TAddFirstContactForm form;
    return form;
}

template <class TTable>
void Seed(TOrvZelConnection& Connection)
{
    TTable table(nullptr);
    table.SetConnection(&Connection);
    table.Open();
    table.InitLookupTable();
}

} // namespace

TAddFirstContactForm SetAddFirstContactForm(TAddFirstContactForm Form)
{
    // The swap hands back the previous editor, so a caller can put it back later.
    std::swap(FirstContactForm(), Form);
    return Form;
}

bool FirstContactFormInstalled() { return static_cast<bool>(FirstContactForm()); }

void AskForFirstContact(IContactTable* ContactTable, Integer ContactID, const WideString& RegistryKey,
                        bool IsOrganization)
{
    if (!FirstContactForm())
        throw EOrvInternalError(WideLoadResString(&SNoContactEditor));
    FirstContactForm()(ContactTable, ContactID, RegistryKey, IsOrganization);
}

void InitTables(const WideString& FileName, const WideString& Password)
{
    TOrvZelConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetPassword(Password);
    connection.SetMdbFileName(FileName);
    connection.Open();
    {
        THourGlass hourGlass;
        connection.Execute(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                           u"Abbreviation) VALUES (0, 'None', 'None', 'None', 'None', 'None')");
        // History types before task types: a task type names its history type.
        Seed<TOrvTimeFrameTable>(connection);
        Seed<TOrvFamilyLevelTable>(connection);
        Seed<TOrvFamilySideTable>(connection);
        Seed<TOrvZelPhaseTable>(connection);
        Seed<TOrvLikelyToGiveTable>(connection);
        Seed<TOrvHistoryResultTable>(connection);
        Seed<TOrvHistoryTypeTable>(connection);
        Seed<TOrvTaskTypeTable>(connection);
    }
    connection.StartCountryTable();
    // One transaction covers the whole country list: an error undoes the partial list and passes
    // on to the caller.
    connection.BeginTrans();
    try {
        UpdateNewCountryTableWithDefaults(connection.CountryTable());
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
    connection.CommitTrans();
    TOrvContactTable contacts(nullptr);
    contacts.SetConnection(&connection);
    contacts.Open();
    // Asked last, when the lists and countries the editor may need are in place. An error here
    // leaves InitTables and so prevents the move.
    AskForFirstContact(&contacts, FirstContactID, u"Software\\Orv\\OrvZel", false);
}

void NewOrvZel_Database(const WideString& FileName, const WideString& Password)
{
    THourGlass hourGlass;
    TZelBuildingFile building(FileName);
    CreateOrvZelSchema(building.FileName(), Password);
    InitTables(building.FileName(), Password);
    // InitTables has closed its connection by now, as that was a local object, so the finished
    // file can be moved.
    building.MoveToTarget(true);
}

void PromptForNew_OrvZel_Database(TOrvZelDatabase* Database)
{
    TOrvSaveDialog dialog(nullptr);
    dialog.SetTitle(WideLoadResString(&SNewDatabaseTitle));
    dialog.SetOptions(DefaultOpenOptions | OpenOption(ofOverwritePrompt));
    dialog.SetFilter(u"OrvZel Database (*.zel)|*.zel");
    dialog.SetDefaultExt(u"zel");
    dialog.SetInitialDir(WideExtractFilePath(Database->MdbFileName()));
    if (!dialog.Execute())
        return;
    THourGlass hourGlass;
    // Closed first: the chosen file may be the open database, which the new
    // one replaces once it is complete.
    Database->Close();
    NewOrvZel_Database(dialog.FileName(), Database->Password());
    // Reached only after a successful creation, so the module never points at an unfinished file.
    Database->SetMdbFileName(dialog.FileName());
    Database->Open();
}
