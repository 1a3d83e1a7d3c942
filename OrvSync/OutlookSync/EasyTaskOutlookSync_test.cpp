/*
 * Runs the task and appointment engines against a Task table and folders of item files, and checks
 * both sides afterwards. The fixture fills the lookup rows, makes the folders and opens the task
 * query; a test then adds rows, cards and items before it builds an engine. An engine needs
 * PrepareSettings, PrepTaskApptSync and UpdateSyncList in that order, and DoActions then carries
 * out what the analysis listed. Results are read from items loaded afresh from their folder and
 * from the same table object the engine was given.
 */
#include "EasyTaskOutlookSync.h"

#include "DateUtils.h"
#include "OrvTaskTable.h"
#include "OutlookSyncFixture.h"

#include <gtest/gtest.h>

namespace {

class EasyTaskOutlookSync : public OutlookSyncFixture {
protected:
    EasyTaskOutlookSync()
    {
        // The contact table is closed while rows go in by plain SQL, and opened again below so
        // that it reads them.
        FContacts->Close();
        // Contact 1 stands for the user: an imported item without a link is given to it, as the
        // expectations for "Buy stamps" and "Concert" show.
        AddContact(1, u", LastName, FirstName", u", 'Self', 'Me'");
        // Types 1 and 3 are the ids the import maps write, 1 for an appointment and 3 for a task
        // that has no type yet.
        for (const char16_t* SQL :
             {u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Appointment')",
              u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'To Do')",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (1, 'Appointment', 1)",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'To Do', 3)",
              u"INSERT INTO Appeal (AppealID, Description) VALUES (0, 'None')"})
            ExecuteRaw(SQL);
        FContacts->Open();
        ::mkdir(FStore.File("Tasks").c_str(), 0700);
        ::mkdir(FStore.File("Calendar").c_str(), 0700);
        FTasks.SetConnection(FContacts->Connection());
        FTasks.SetCommandType(cmdText);
        // Keeps appointments out of the task list. The appointment test opens a table of its own
        // with the opposite condition.
        FTasks.SetCommandText(u"SELECT * FROM Task WHERE (NOT (TaskTypeID)= 1)");
        FTasks.Open();
    }

    // Returns an engine that has compared both sides but not yet acted, so a test can look at its
    // matches before it calls DoActions or leave that out. The engine is handed pointers to the
    // fixture's tables and must not outlive them.
    std::unique_ptr<TEasyTaskOutlookSync> AnalyseTasks()
    {
        auto Engine = std::make_unique<TEasyTaskOutlookSync>(nullptr);
        Engine->PrepareSettings(&FTasks, FRoots, u"Personal Folders/Tasks", {});
        Engine->PrepTaskApptSync(FContacts.get(), FRoots, u"Personal Folders/Contacts");
        Engine->UpdateSyncList();
        return Engine;
    }

    // Adds a to-do due today and returns its id, which is read only after Post, while the table
    // still stands on the new row.
    Integer AddTask(Integer ContactID, const WideString& Desc)
    {
        FTasks.Append();
        FTasks.SetQContactID(ContactID);
        FTasks.SetQTaskTypeID(3);
        FTasks.SetQTaskDesc(Desc);
        FTasks.SetQWhenDate(Today());
        FTasks.SetQImportance(2);
        FTasks.Post();
        return FTasks.GetQID();
    }

    // Loads the items from the folder again on each call, so the checks see what was saved and not
    // the objects a test still holds.
    std::vector<std::unique_ptr<TCalendarItem>> TaskItems()
    {
        const TMapiFolder Folder = FolderFromPath(FRoots, u"Personal Folders/Tasks");
        std::vector<std::unique_ptr<TCalendarItem>> Items;
        for (const TMapiItemFile& File : ListItemFiles(Folder))
            Items.push_back(TCalendarItem::Load(Folder, File.FileName));
        return Items;
    }

    TOrvTaskTable FTasks{nullptr};
};

} // namespace

TEST_F(EasyTaskOutlookSync, TasksTravelBothWaysWithTheirContactLinks)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    AddTask(Smiths, u"Thank the Smiths");
    // The Smiths' card, as the address book holds it.
    WriteCard("smiths.vcf", "N:Smith;Ann;;;\r\nRELATED;TYPE=spouse;VALUE=text:Bob\r\nFN:Ann Smith\r\n"
                            "ADR;TYPE=home:;;1 Main St;Springfield;IL;62701;\r\n");
    const TMapiFolder TaskFolder = FolderFromPath(FRoots, u"Personal Folders/Tasks");
    // This item has no link, so its import must fall back on contact 1.
    auto Foreign = TCalendarItem::Create(TaskFolder, mkTask);
    Foreign->Set(u"Subject", u"Buy stamps");
    Foreign->SetDate(u"DueDate", EncodeDate(2024, 6, 1));
    Foreign->Save();
    auto Linked = TCalendarItem::Create(TaskFolder, mkTask);
    Linked->Set(u"Subject", u"Visit Ann");
    // No card has the entry id 00, so the link can only be followed through the full name, which a
    // single card carries.
    Linked->SetLinks({{u"00", u"Ann Smith"}});
    Linked->Save();

    auto Engine = AnalyseTasks();
    EXPECT_EQ(Engine->UnopenableItems().size(), 0u);
    Engine->DoActions();

    const auto Items = TaskItems();
    // The two items made above, and one exported for "Thank the Smiths".
    ASSERT_EQ(Items.size(), 3u);
    for (const auto& Item : Items)
        if (Item->Get(u"Subject") == u"Thank the Smiths") {
            // The exported link was found by comparing the row's names with the cards, since the
            // new item had no link of its own.
            ASSERT_EQ(Item->GetLinks().size(), 1u);
            EXPECT_EQ(Item->GetLinks()[0].EntryID, FileNameToEntryID(u"smiths.vcf"));
            EXPECT_EQ(Item->GetDate(u"DueDate"), Today());
            EXPECT_EQ(Item->Get(u"Importance"), u"2");
        }
    std::map<WideString, Integer> Owners;
    for (FTasks.First(); !FTasks.Eof(); FTasks.Next())
        Owners[FTasks.GetQTaskDesc()] = FTasks.GetQContactID();
    // Without a link a task belongs to the user's own contact; a link the
    // store cannot resolve finds its contact by name.
    EXPECT_EQ(Owners, (std::map<WideString, Integer>{{u"Thank the Smiths", Smiths}, {u"Buy stamps", 1},
                                                    {u"Visit Ann", Smiths}}));
    // A second engine over the synchronised data must find nothing left to reconcile; a value that
    // changed on its way there and back could show up here.
    EXPECT_TRUE(AnalyseTasks()->GetReconIDs()->Count() == 0);
}

TEST_F(EasyTaskOutlookSync, AnUnlinkedItemIsMatchedByContactAndDescription)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    const Integer Task = AddTask(Smiths, u"Thank the Smiths");
    WriteCard("smiths.vcf", "N:Smith;Ann;;;\r\nRELATED;TYPE=spouse;VALUE=text:Bob\r\nFN:Ann Smith\r\n");
    auto Item = TCalendarItem::Create(FolderFromPath(FRoots, u"Personal Folders/Tasks"), mkTask);
    // Differs from the row's description in case alone, which must not prevent the match.
    Item->Set(u"Subject", u"THANK the smiths");
    Item->SetLinks({{FileNameToEntryID(u"smiths.vcf"), u"Ann Smith"}});
    Item->Save();
    const std::string Before = ReadItemFile(Item->Folder(), Item->FileName());

    auto Engine = AnalyseTasks();
    EXPECT_TRUE(Engine->OrvIDIsMatched(Task));
    // The analysis wrote nothing: reading the link left the item as it was.
    EXPECT_EQ(ReadItemFile(Item->Folder(), Item->FileName()), Before);
    // The row was matched to this item, and listing an action creates no file by itself.
    EXPECT_EQ(TaskItems().size(), 1u);
}

TEST_F(EasyTaskOutlookSync, AppointmentsKeepTheirTimeLengthAndRecurrence)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    TOrvTaskTable Appointments(nullptr);
    Appointments.SetConnection(FContacts->Connection());
    Appointments.SetCommandType(cmdText);
    Appointments.SetCommandText(u"SELECT * FROM Task WHERE (TaskTypeID = 1)");
    Appointments.Open();
    Appointments.Append();
    Appointments.SetQContactID(Smiths);
    Appointments.SetQTaskTypeID(1);
    Appointments.SetQTaskDesc(u"Lunch");
    Appointments.SetQWhenDate(Today());
    Appointments.SetQWhenTime(EncodeTime(12, 15, 0, 0));
    Appointments.SetQApptLength(90);
    Appointments.SetQIsRecurring(true);
    // The nine arguments stand in the same order as the fields of the TMapiRecurrence compared
    // below: type 1, interval 2, day mask 2 and, last, 5 occurrences.
    Appointments.SetPattern(MakePattern(1, 2, 2, 0, 0, 0, false, false, 5));
    Appointments.Post();
    const TMapiFolder Calendar = FolderFromPath(FRoots, u"Personal Folders/Calendar");
    auto Event = TCalendarItem::Create(Calendar, mkAppointment);
    Event->Set(u"Subject", u"Concert");
    // Day and time travel as one number, 19:30 being the fraction 0.8125; the import has to split
    // them into the row's date and time.
    Event->SetDate(u"Start", EncodeDate(2024, 7, 4) + EncodeTime(19, 30, 0, 0));
    Event->Set(u"Duration", u"120");
    Event->Set(u"BusyStatus", u"1");
    Event->Save();

    auto Engine = std::make_unique<TEasyApptOutlookSync>(nullptr);
    Engine->PrepareSettings(&Appointments, FRoots, u"Personal Folders/Calendar", {});
    Engine->PrepTaskApptSync(FContacts.get(), FRoots, u"Personal Folders/Contacts");
    Engine->UpdateSyncList();
    Engine->DoActions();

    for (const TMapiItemFile& File : ListItemFiles(Calendar)) {
        const auto Item = TCalendarItem::Load(Calendar, File.FileName);
        if (Item->Get(u"Subject") != u"Lunch")
            continue;
        // Times are binary fractions of a day, so they are compared within 1e-9 day, which is less
        // than a tenth of a millisecond.
        EXPECT_NEAR(Item->GetDate(u"Start"), Today() + EncodeTime(12, 15, 0, 0), 1e-9);
        EXPECT_EQ(Item->Get(u"Duration"), u"90");
        EXPECT_EQ(Item->GetRecurrence(), (TMapiRecurrence{1, 2, 2, 0, 0, 0, false, false, 5}));
    }
    // An assertion, because the getters below read whichever row Locate has moved to.
    ASSERT_TRUE(Appointments.Locate(u"TaskDesc", Variant(WideString(u"Concert")), {}));
    EXPECT_EQ(Appointments.GetQWhenDate(), static_cast<TOrvDate>(EncodeDate(2024, 7, 4)));
    EXPECT_NEAR(Appointments.GetQWhenTime(), EncodeTime(19, 30, 0, 0), 1e-9);
    EXPECT_EQ(Appointments.GetQApptLength(), 120);
    EXPECT_EQ(Appointments.GetQBusyStatus(), 1u);
    EXPECT_EQ(Appointments.GetQContactID(), 1);
}

TEST_F(EasyTaskOutlookSync, AnItemLinkedToNoRecordIsOfferedForImportNotMatched)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    const Integer Task = AddTask(Smiths, u"Call");
    // A card of somebody the database does not know.
    WriteCard("stranger.vcf", "N:Stranger;Sam;;;\r\nFN:Sam Stranger\r\n");
    auto Item = TCalendarItem::Create(FolderFromPath(FRoots, u"Personal Folders/Tasks"), mkTask);
    Item->Set(u"Subject", u"Call");
    // The link leads to a card, but the card's names belong to no contact row. The equal
    // description "Call" must therefore not tie the item to the Smiths' task.
    Item->SetLinks({{FileNameToEntryID(u"stranger.vcf"), u"Sam Stranger"}});
    Item->Save();
    auto Engine = AnalyseTasks();
    EXPECT_FALSE(Engine->OrvIDIsMatched(Task));
    std::map<TSyncAction, int> Counts;
    for (int I = 0; I < Engine->GetSyncItemList()->Count(); ++I)
        ++Counts[Engine->GetSyncItemList()->GetSyncItem(I)->Action];
    // One create for each side: the item and the row stay two separate entries.
    EXPECT_EQ(Counts, (std::map<TSyncAction, int>{{saCreateLocal, 1}, {saCreateRemote, 1}}));
}
