// The commands that start the address-book synchronisation (see EasyOutlookSyncLaunchUtils.h).
#include "EasyOutlookSyncLaunchUtils.h"

#include "ContactItem.h"
#include "EasyContactOutlookSync.h"
#include "EasyOutlookSyncFrm.h"
#include "EasyTaskOutlookSync.h"
#include "Forms.h"
#include "IntegerText.h"
#include "OrvDB.h"
#include "OrvContactTable.h"
#include "OrvFilteredContactTable.h"
#include "OrvOutlookSyncUtil.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvTaskTable.h"
#include "OutlookSyncSettingsFrm.h"
#include "ZelConnection.h"
#include "ZelData.h"
#include "ZelTable.h"

#include <functional>

namespace {

// One use of the shared session, given back unless a wizard takes it over.
class TSessionUse {
public:
    // Member initialisers run before this body, so Roots is empty and WithRTF true when the logon
    // receives them.
    TSessionUse() { GetLaunchForm()->Logon_OutlookMapi(Roots, WithRTF); }
    ~TSessionUse()
    {
        // Also covers every exception thrown between the logon and HandOver, such as a folder that
        // cannot be found.
        if (FHeld)
            GetLaunchForm()->Release_OutlookMapi();
    }
    // A copy would give the same logon back a second time.
    TSessionUse(const TSessionUse&) = delete;
    TSessionUse& operator=(const TSessionUse&) = delete;
    // Passes on the duty to release: the destructor does nothing from here on, and the receiver
    // must run the returned function exactly once. The function captures nothing, so it may
    // outlive this object.
    std::function<void()> HandOver()
    {
        FHeld = false;
        return [] { GetLaunchForm()->Release_OutlookMapi(); };
    }
    std::vector<TMapiRoot> Roots;
    bool WithRTF = true;

private:
    bool FHeld = true;
};

// The launch commands call this before they log on and read any table, so that the run works on
// the contact as displayed.
void PostShownContact()
{
    ZelData->PostContact(ZelData->DisplayContact);
}

void LaunchTaskSync(std::unique_ptr<TEasyTaskApptOutlookSync> Engine, const WideString& Where,
                    const WideString& FolderPath)
{
    TSessionUse Session;
    // The engine owns the table, which therefore lives as long as the wizard that takes the engine
    // over.
    auto* Tasks = new TOrvTaskTable(Engine.get());
    Tasks->SetConnection(ZelData->ZelConnection);
    Tasks->SetCommandType(cmdText);
    // Where is pasted into the statement as it stands, so it must be a complete SQL condition;
    // both callers pass a fixed one.
    Tasks->SetCommandText(u"SELECT * FROM Task WHERE " + Where);
    Tasks->Open();
    Engine->WithRTF = Session.WithRTF;
    Engine->PrepareSettings(Tasks, Session.Roots, FolderPath, {});
    // Throws when the contacts folder is missing or of the wrong kind. The session is still held
    // here, so it is given back and no wizard appears.
    Engine->PrepTaskApptSync(ZelData->Contact, Session.Roots, EasyOutlookSync_ContactsPath());
    LaunchOutlookSyncSession(std::move(Engine), false, Session.HandOver());
}

} // namespace

// The returned pointer is valid only until the wizard closes, since the wizard frees itself.
TEasyOutlookSyncForm* LaunchOutlookSyncSession(std::unique_ptr<TEasyOutlookSync> Engine, bool ImportOnly,
                                               std::function<void()> ReleaseSession)
{
    auto* Wizard = new TEasyOutlookSyncForm(nullptr);
    Wizard->SetEngine(std::move(Engine), std::move(ReleaseSession));
    Wizard->SetImportOnly(ImportOnly);
    // Comes last because showing activates the form, which starts the analysis; the engine and the
    // mode must be set by then.
    Wizard->Show();
    return Wizard;
}

void DoEasyOutlookSync_Contacts(const std::vector<Integer>& IDs, bool ImportOnly)
{
    PostShownContact();
    TSessionUse Session;
    auto Engine = std::make_unique<TEasyContactOutlookSync>(nullptr);
    // Owned by the engine, as the wizard outlives this function.
    auto* Contacts = new TOrvContactTable(Engine.get());
    Contacts->SetConnection(ZelData->ZelConnection);
    // Ordered by the key, so that each row is found by a seek.
    Contacts->SetIndexName(u"ContactID");
    Contacts->Open();
    Engine->WithRTF = Session.WithRTF;
    Engine->PrepareSettings(Contacts, Session.Roots, EasyOutlookSync_ContactsPath(), IDs);
    LaunchOutlookSyncSession(std::move(Engine), ImportOnly, Session.HandOver());
}

void DoImportContacts()
{
    DoEasyOutlookSync_Contacts({}, true);
}

void DoEasyOutlookSync_Tasks()
{
    PostShownContact();
    // Type 1 rows are the appointments. This condition takes the other types, so the two commands
    // never work on the same row.
    LaunchTaskSync(std::make_unique<TEasyTaskOutlookSync>(nullptr), u"(NOT (TaskTypeID)= 1)",
                   EasyOutlookSync_TasksPath());
}

void DoEasyOutlookSync_Appts()
{
    PostShownContact();
    LaunchTaskSync(std::make_unique<TEasyApptOutlookSync>(nullptr), u"(TaskTypeID = 1)",
                   EasyOutlookSync_CalendarPath());
}

// Runs without a wizard or an analysis: it loads the readable cards, looks for the contact's card
// in three steps from the surest to the loosest, and saves the result.
void SendContactToAddressBook(TOrvZelTable* Contacts, const std::vector<TMapiRoot>& Roots,
                              const WideString& ContactsPath, bool WithRTF, Integer ContactID)
{
    TEasyContactOutlookSync Engine(nullptr);
    Engine.WithRTF = WithRTF;
    Engine.PrepareSettings(Contacts, Roots, ContactsPath, {ContactID});
    // Column and the copy below read the current row, so the table must stand on this contact.
    Contacts->ForceID(ContactID);
    std::vector<TContactItem> Cards;
    for (const TMapiItemFile& File : ListItemFiles(Engine.Folder())) {
        try {
            Cards.push_back(TContactItem::Load(Engine.Folder(), File.FileName));
        } catch (const Exception&) {
            // A damaged card is nobody's match; the analysis names it.
        }
    }
    auto Column = [&](const char16_t* Name) { return GetAsWideString(Contacts->FieldByName(Name)); };
    // The stored ID goes first, so a linked card is found even after the name or address has
    // changed. A negative index means no match and leads to the next search.
    int Found = FindOutlookContactItemByID(Cards, Engine.IDPropName, ContactID);
    if (Found < 0)
        Found = FindOutlookContactItem(Cards, Column(u"FirstName"), Column(u"Spouse"), Column(u"HomeZip"),
                                       Column(u"HomeState"), Column(u"HomeCity"), Column(u"HomeAddress"),
                                       Column(u"LastName"));
    if (Found < 0)
        Found = FindOutlookContactItemByFullName(Cards, Column(u"FullName"));
    TContactItem Card = Found >= 0 ? Cards[static_cast<std::size_t>(Found)] : TContactItem::Create(Engine.Folder());
    // Links the card to the contact, so the next send finds it by ID. A card found by name gets
    // its link here too.
    Card.SetUserProperty(Engine.IDPropName, olUserNumber, IntToStr(ContactID));
    CopyOrvZelToOutlookContact(Contacts, Card, WithRTF);
    Engine.ClockOffset = 0;
    Engine.RememberSyncAndSaveOutlookItem(Card);
}

void SendContactToOutlook(Integer ContactID)
{
    THourGlass HourGlass;
    PostShownContact();
    // Never handed over, so the session is given back when this function ends, whether the card
    // was saved or an exception was thrown.
    TSessionUse Session;
    SendContactToAddressBook(ZelData->Contact, Session.Roots, EasyOutlookSync_ContactsPath(), Session.WithRTF,
                             ContactID);
}
