/*
 * Synchronizes a small pair of database files and checks what was proposed, what rows both files
 * hold afterwards and what survives a refusal or a failure. The tests share the fixture's state:
 * Local and Remote name the files, Run carries out one run, Proposed holds that run's proposals by
 * table name, and DuringReview and Accept steer the review of a table. A test of a later edit or
 * delete calls Run once beforehand, because the state files which that run writes are what a
 * change is measured against. A test that sets DuringReview clears it again before the run that is
 * meant to succeed.
 */
#include "OrvZelSync.h"

#include "DatabasePairFixture.h"
#include "OrvQVRegistry.h"
#include "SynchronizerList.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using TProposals = std::vector<std::pair<Integer, TSyncAction>>;

TEST_F(DatabasePairTest, AFirstRunOnTwoCopiesOfOneDatabaseProposesNothing)
{
    Run();
    EXPECT_TRUE(Proposed.empty());
    ExpectConsistent(Local);
    ExpectConsistent(Remote);
    // Every table had its own state file written.
    for (TSynchronizer* Child : Sync.Synchronizers())
        if (Child != nullptr) {
            // The state file is needed even when nothing was proposed: without it the next run
            // would again be a first run and could not tell a deleted record from a new one.
            EXPECT_TRUE(WideFileExists(Child->SyncItemListFileName));
        }
}

// Before the pair's first run each computer got the same new contact with a
// gift of its own: one contact under the remote key, both gifts with it.
TEST_F(DatabasePairTest, AContactAddedOnEachSideIsMergedUnderTheRemoteKeyWithItsGifts)
{
    Execute(Local, u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, FirstName, "
                   u"LastName, Email, LastEdit) VALUES (501, 840, 840, 840, 'Cy', 'Ode', 'cy@example.org', #5/2/2024#)");
    Execute(Local, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (601, 501, #5/2/2024#, 10, "
                   u"#5/2/2024#)");
    // This is the same person under another key, with Notes instead of Email and a stamp one day
    // later, so each side has one field that the other lacks.
    Execute(Remote, u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, FirstName, "
                    u"LastName, Notes, LastEdit) VALUES (502, 840, 840, 840, 'Cy', 'Ode', 'met in May', #5/3/2024#)");
    Execute(Remote, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (602, 502, #5/3/2024#, "
                    u"20, #5/3/2024#)");
    Run();
    // The merge itself is not put up for review. The lookup uses contains because
    // Proposed["Contact"] would insert an empty entry.
    EXPECT_FALSE(Proposed.contains("Contact"));
    // The list is compared in order: the gift coming from the remote side stands before the one
    // going there.
    EXPECT_EQ(Proposed["Gift"], (TProposals{{602, saCreateLocal}, {601, saCreateRemote}}));
    for (const WideString& File : {Local, Remote}) {
        ExpectConsistent(File);
        // Empty fields were filled from the remote record, then the remote took all local values.
        EXPECT_EQ(Rows(File, "SELECT ContactID, Email, Notes FROM Contact WHERE LastName = 'Ode'"),
                  "502|cy@example.org|met in May");
        // Columns are joined by a bar and rows by a semicolon. Gift 601 was entered under contact
        // 501 and must now name 502 in both files, or it would have lost its parent when the
        // contact changed its key.
        EXPECT_EQ(Rows(File, "SELECT GiftID, ContactID FROM Gift WHERE GiftID > 600 ORDER BY GiftID"),
                  "601|502;602|502");
    }
    // The state must have been saved with the merged key. Had 501 been remembered, this run would
    // see a contact missing.
    Run();
    EXPECT_TRUE(Proposed.empty());
}

TEST_F(DatabasePairTest, TheSameContactEditedOnBothSidesIsAConflictAndStaysAsItIs)
{
    Run();
    Execute(Local, u"UPDATE Contact SET FirstName = 'Anna', LastEdit = #5/20/2024# WHERE ContactID = 1");
    Execute(Remote, u"UPDATE Contact SET FirstName = 'Annie', LastEdit = #5/21/2024# WHERE ContactID = 1");
    Execute(Remote, u"UPDATE Contact SET FirstName = 'Bo', LastEdit = #5/21/2024# WHERE ContactID = 2");
    Run();
    // Contact 2 changed only on the remote side since the first run, so it replaces the local one.
    // Contact 1 changed on both sides and is skipped although the remote stamp, 21 May, is later
    // than the local 20 May: a later stamp does not settle a conflict.
    EXPECT_EQ(Proposed["Contact"], (TProposals{{2, saReplaceLocal}, {1, saSkip}}));
    EXPECT_EQ(Rows(Local, "SELECT FirstName FROM Contact ORDER BY ContactID"), "Anna;Bo");
    EXPECT_EQ(Rows(Remote, "SELECT FirstName FROM Contact ORDER BY ContactID"), "Annie;Bo");
    // A skipped conflict is not recorded as settled, so the same proposal comes back, while
    // contact 2 is now in step and no longer listed.
    Run();
    EXPECT_EQ(Proposed["Contact"], (TProposals{{1, saSkip}}));
}

// After the first run, a gift of one contact, day and amount is entered on
// each computer: two gifts, not one.
TEST_F(DatabasePairTest, TwoEqualGiftsEnteredOnTwoComputersStayTwoGifts)
{
    // This run makes the difference. Equal records are merged only when the pair has no state yet;
    // after it, a record unknown to the state is a new one.
    Run();
    Execute(Local, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (701, 2, #5/20/2024#, 50, "
                   u"#5/20/2024#)");
    Execute(Remote, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (702, 2, #5/20/2024#, "
                    u"50, #5/21/2024#)");
    Run();
    for (const WideString& File : {Local, Remote})
        EXPECT_EQ(Rows(File, "SELECT GiftID FROM Gift WHERE ContactID = 2 ORDER BY GiftID"), "701;702");
}

TEST_F(DatabasePairTest, ADeleteOnOneSideTakesTheRecordAndItsChildrenFromTheOther)
{
    Run();
    Execute(Local, u"DELETE FROM Contact WHERE ContactID = 1");
    Run();
    // Contact 1 is known to the state and gone from the local file, which makes it a delete and
    // not a record to create locally.
    EXPECT_EQ(Proposed["Contact"], (TProposals{{1, saDeleteRemote}}));
    for (const WideString& File : {Local, Remote}) {
        EXPECT_EQ(Rows(File, "SELECT ContactID FROM Contact"), "2");
        // The pair starts with a single gift, which belongs to contact 1, so none may be left in
        // either file.
        EXPECT_EQ(Rows(File, "SELECT Count(*) FROM Gift"), "0");
        ExpectConsistent(File);
    }
}

TEST_F(DatabasePairTest, RecordsEqualButForTheirStampGetTheEarlierStamp)
{
    Run();
    Execute(Local, u"UPDATE Contact SET FirstName = 'Zed', LastEdit = #5/20/2024# WHERE ContactID = 2");
    Execute(Remote, u"UPDATE Contact SET FirstName = 'Zed', LastEdit = #5/22/2024# WHERE ContactID = 2");
    Run();
    // The stamps of 20 and 22 May are the only difference between the two records, so there is
    // nothing to ask the user.
    EXPECT_FALSE(Proposed.contains("Contact"));
    EXPECT_EQ(Rows(Local, "SELECT LastEdit FROM Contact WHERE ContactID = 2"),
              Rows(Remote, "SELECT LastEdit FROM Contact WHERE ContactID = 2"));
}

TEST_F(DatabasePairTest, ADatabaseOpenInAnotherProgramIsRefusedBeforeAnythingChanges)
{
    Run();
    // This pending edit would reach the remote file if the refused run got as far as the tables.
    Execute(Local, u"UPDATE Contact SET FirstName = 'Zed', LastEdit = #5/20/2024# WHERE ContactID = 2");
    // The connection stays open across the run and plays the other program.
    TADOConnection Holder(nullptr);
    Holder.SetConnectionString(MakeMDBConnectString(Remote, DefaultZelDatabasePassword(), false));
    Holder.Open();
    try {
        Run();
        ADD_FAILURE() << "ran";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), u"The database " + Remote +
                                   u" is open in another program. Close it there, then synchronize again.");
    }
    Holder.Close();
    // The remote file still has its first value, and once Holder is closed the same edit goes
    // through: the refusal did not use it up.
    EXPECT_EQ(Rows(Remote, "SELECT FirstName FROM Contact WHERE ContactID = 2"), "Ann2");
    Run();
    EXPECT_EQ(Rows(Remote, "SELECT FirstName FROM Contact WHERE ContactID = 2"), "Zed");
}

// A failure after some tables were done undoes the whole run in both
// databases, and the next run starts from the state as it was.
TEST_F(DatabasePairTest, AFailedRunLeavesBothDatabasesAndTheStateAsTheyWere)
{
    Run();
    Execute(Local, u"UPDATE Contact SET FirstName = 'Zed', LastEdit = #5/20/2024# WHERE ContactID = 2");
    Execute(Remote, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (801, 1, #5/20/2024#, 5, "
                    u"#5/20/2024#)");
    // Contacts are synchronized before gifts, which refer to them. Throwing at the Gift table
    // therefore stops the run when the change to contact 2 has already been made and has to be
    // rolled back.
    DuringReview = [](TOrvTableSync& Table) {
        if (Table.LocalTable->GetTableTypeStr(true) == u"Gift")
            throw EOrvGeneralError(u"stopped");
    };
    EXPECT_THROW(Run(), EOrvGeneralError);
    EXPECT_EQ(Rows(Remote, "SELECT FirstName FROM Contact WHERE ContactID = 2"), "Ann2");
    DuringReview = nullptr;
    Run();
    // Both proposals appear as if the failed run had never been: its state was not saved, or
    // contact 2 would count as already in step.
    EXPECT_EQ(Proposed["Contact"], (TProposals{{2, saReplaceRemote}}));
    EXPECT_EQ(Proposed["Gift"], (TProposals{{801, saCreateLocal}}));
    EXPECT_EQ(Rows(Local, "SELECT Count(*) FROM Gift"), "2");
}

// A run never leaves a row without its parent: a gift whose new contact the
// user skipped undoes the run. Orphans a file held before are its own.
TEST_F(DatabasePairTest, ARunThatWouldLeaveAnOrphanIsUndoneButOldOrphansDoNotStopRuns)
{
    // Both copies of the database hold the same orphan gift.
    for (const WideString& File : {Local, Remote}) {
        TADOConnection Raw(nullptr);
        Raw.SetConnectionString(MakeMDBConnectString(File, DefaultZelDatabasePassword(), false));
        Raw.Open();
        Raw.Engine()->Exec("PRAGMA foreign_keys=OFF; INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) "
                           "VALUES (90, 999, 45413, 1, 45413);");
    }
    Run();
    EXPECT_TRUE(Proposed.empty());
    Execute(Remote, u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, LastName, "
                    u"LastEdit) VALUES (9, 840, 840, 840, 'Nye', #5/20/2024#)");
    Execute(Remote, u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (51, 9, #5/20/2024#, 5, "
                    u"#5/20/2024#)");
    // Contact 9 is declined and its gift 51 accepted, so the local file would get a gift without
    // its contact. The check at the end of the run finds that and undoes it.
    DuringReview = [this](TOrvTableSync& Table) { Accept = Table.LocalTable->GetTableTypeStr(true) != u"Contact"; };
    try {
        Run();
        ADD_FAILURE() << "ran";
    } catch (const EOleException& E) {
        EXPECT_EQ(E.Message(), u"Data in table 'Gift' violates referential integrity rules with table 'Contact'.");
    }
    // Gift 51 is gone again, while the old orphan 90 stays and did not cause the error.
    EXPECT_EQ(Rows(Local, "SELECT GiftID FROM Gift ORDER BY GiftID"), "11;90");
    DuringReview = nullptr;
    Accept = true;
    Run();
    EXPECT_EQ(Rows(Local, "SELECT GiftID FROM Gift ORDER BY GiftID"), "11;51;90");
}

// A database of another version is refused with an error, never upgraded
// and never asked about (a run may have nobody to answer).
TEST_F(DatabasePairTest, ADatabaseOfAnotherVersionIsRefusedAndLeftAsItIs)
{
    Run();
    // The stored number is the major version times 65536 plus the minor one: 65541 is 65536 + 5,
    // version 1.5, and 65543 is 65536 + 7, version 1.7.
    const struct {
        const char16_t* Version;
        const char16_t* Told;
    } Cases[] = {
        {u"65541", u"was made by an older version of OrvZel"}, // 1.5
        {u"65543", u"1.7"},                                     // a newer one
    };
    for (const auto& Case : Cases) {
        Execute(Remote, u"UPDATE Property SET PropValue = '" + WideString(Case.Version) + u"' WHERE PropName = 'Version'");
        // The snapshot is taken after the version was changed, so the later comparison shows only
        // what the run itself did to the table.
        const std::string Before = Rows(Remote, "SELECT PropName, PropValue FROM Property ORDER BY PropName");
        try {
            Run();
            ADD_FAILURE() << "ran";
        } catch (const EOrvGeneralError& E) {
            EXPECT_NE(E.Message().find(Case.Told), WideString::npos) << Utf16ToUtf8(E.Message());
        }
        EXPECT_EQ(Rows(Remote, "SELECT PropName, PropValue FROM Property ORDER BY PropName"), Before);
    }
    EXPECT_TRUE(FPrompts.empty());
}

TEST_F(DatabasePairTest, SavedSettingsLoadWithADistinctStateFileForEveryTable)
{
    // The type has to be registered before the list is loaded, as the list can only create entries
    // of types it knows.
    RegisterOrvZelSync();
    const WideString Key = u"Software\\Orv\\OrvSync\\SyncroList";
    {
        // The inner block ends the first list before the second is loaded, so that what is found
        // below can come only from the registry.
        TSynchronizerList List;
        auto* Saved = new TOrvZelSync(nullptr);
        Saved->LocalMDB = Local;
        Saved->RemoteMDB = Remote;
        Saved->StartReplicationLife(true);
        List.Add(Saved);
        List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, Key);
        // A copied entry: two tables far apart, and one table and the whole, share files.
        TOrvRegistryQV Registry;
        // Gift now names the state file of scTimeFrame, and below scPicture names that of the
        // whole entry. Loading has to give them files of their own, or one table's state would
        // overwrite another's.
        Registry.GotoKey(Key + u"\\Syncro_0\\scGift", false);
        Registry.WriteString(u"SyncItemListFileName", Saved->Synchronizers()[scTimeFrame]->SyncItemListFileName);
        Registry.GotoKey(Key + u"\\Syncro_0\\scPicture", false);
        Registry.WriteString(u"SyncItemListFileName", Saved->SyncItemListFileName);
    }
    TSynchronizerList List;
    List.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, Key);
    ASSERT_EQ(List.Count(), 1);
    auto* Loaded = dynamic_cast<TOrvZelSync*>(List.GetSynchronizer(0));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->RemoteMDB, Remote);
    std::set<WideString> Names{Loaded->SyncItemListFileName};
    for (TSynchronizer* Child : Loaded->Synchronizers())
        if (Child != nullptr)
            Names.insert(Child->SyncItemListFileName);
    // A set drops duplicates, so 27 means that the 26 tables and the entry itself all have
    // different names; one shared file would give 26.
    EXPECT_EQ(Names.size(), 27u);
    EXPECT_EQ(TSynchronizerList::GetSynchronizerNames(),
              (std::vector<WideString>{u"Files and Folders", u"OrvZel Databases"}));
    // The loaded entry runs.
    Loaded->Synchronize(true);
    std::vector<WideString> Locals, Remotes;
    Loaded->GetManagedFilePairs(Locals, Remotes);
    // The database comes first in each list and its lock file second, under the same name with
    // another extension.
    EXPECT_EQ(Locals.at(0), Local);
    EXPECT_EQ(Remotes.at(1), WideChangeFileExt(Remote, u".ldb"));
}

} // namespace
