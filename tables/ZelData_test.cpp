/*
 * Runs the data module against a real partner database file and checks what its opening, its
 * linked tables and its recalculations leave behind. A test typically prepares rows and the stored
 * version through raw connections, then builds TZelData and opens the file, because seeding and
 * repairs happen during the opening; a version stored afterwards would come too late. Stored
 * results are read back over a separate connection, so they show what reached the file and not
 * what a table component still holds in memory.
 */
#include "ZelData.h"

#include "DBFields.h"
#include "FormTestSupport.h"
#include "WidgetSet.h"
#include "GiftTestDatabase.h"
#include "OrvContactTable.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvPictureTable.h"
#include "OrvProgMsgForm.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvClasses.h"
#include "OrvSeededTables.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSqlQueryResultsForm.h"
#include "OrvAccessLink.h"
#include "OrvTableFieldChangeForm.h"
#include "OrvTaskTable.h"
#include "TempRegistry.h"

#include <fstream>

namespace {

// Fixture with one usable country (840) and contacts 1 to 3, which the tests below refer to by
// number. Settings go to a temporary registry, so a test decides which database counts as open at
// the last end.
class ZelDataTest : public GiftDatabaseTest {
protected:
    ZelDataTest()
    {
        // Formats the contact rules can evaluate, without the cost of the
        // whole shipped country list.
        ExecuteRaw(u"UPDATE Country SET GreetingFormat = '[Default] GivenName;', "
                   u"FullNameFormat = '[Default] GivenName + '' '' + FamilyName;', "
                   u"AddressFormat = '[Default] FullName + CR + StreetAddress;' WHERE CountryID = 840");
        AddTaskLookups();
        for (Integer id = 1; id <= 3; ++id)
            AddContact(id, u", FileAs", u", 'Contact " + IntToStr(id) + u"'");
    }

    // The data module, opened on the test database.
    TZelData& OpenData()
    {
        // The module is built first and pointed at the file afterwards, so the opening happens at
        // a known moment, after the test has stored its rows and version.
        FData = std::make_unique<TZelData>(nullptr);
        FData->ZelConnection->SetMdbFileName(FFileName);
        FData->ZelConnection->Open();
        return *FData;
    }

    // Returns the first column of the first row over a connection of its own, which closes on
    // return. The query must yield a row. Edits still pending in the module are invisible here,
    // which is how the tests prove that something was posted. The Variant keeps Null distinct from
    // "" and 0.
    Variant ReadRaw(const WideString& SQL)
    {
        TADOConnection raw(nullptr);
        raw.SetConnectionString(MakeMDBConnectString(FFileName, DefaultZelDatabasePassword(), false));
        raw.Open();
        TADODataSet query(nullptr);
        query.SetConnection(&raw);
        query.SetCommandText(SQL);
        query.Open();
        return query.Fields()[0]->Value();
    }

    // Decides which repairs the next opening owes the file, so it must run before the module opens
    // it. The connection is closed again because the repairs compact the database, which needs the
    // file to itself.
    void SetStoredVersion(TFullVersion Version)
    {
        Open().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(Version));
        FConnection->Close();
    }

    // Declared before FData and therefore destroyed after it: settings the module writes while it
    // is being destroyed still land in the temporary registry.
    TTempRegistry FRegistry;
    std::unique_ptr<TZelData> FData;
};

TEST_F(ZelDataTest, ADatabaseLastOpenedBefore1_6_57IsRepairedOnce)
{
    // The last version below the 1.6.57 limit, so the repairs are due.
    SetStoredVersion(EncodeFullVer(1, 6, 56, 0));
    // Summaries the faulty versions left stale, a Null memo, and tasks: only
    // the first carries the placeholder start the faulty editors wrote.
    AddGift(100, 2, u"3/1/2024", u"40");
    AddGift(101, 2, u"4/1/2024", u"60");
    ExecuteRaw(u"ALTER TABLE Contact ALTER COLUMN Notes MEMO NULL");
    // The total is forced to 0 although the gifts add up to 40 + 60 = 100, so reading 100 later
    // proves a recalculation. The column had to be made nullable first, or this Null could not be
    // stored.
    ExecuteRaw(u"UPDATE Contact SET LifetimeTotal = 0, Notes = Null WHERE ContactID = 2");
    const WideString task = u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, StartDate, WhenDate, LastEdit) VALUES ";
    // Task 11 meets all the conditions of the repair: start 18 April 2000, due in 2003, last
    // edited in 2003. Each of the next three rows differs from it in one date only, so a start
    // wrongly cleared there points to the condition that was dropped. Dates in # signs are month
    // first.
    ExecuteRaw(task + u"(11, 2, 3, #4/18/2000#, #6/1/2003#, #5/2/2003#)");
    ExecuteRaw(task + u"(12, 2, 3, #4/18/2000#, #6/1/2003#, #5/2/2000#)");   // saved before those versions ran
    ExecuteRaw(task + u"(13, 2, 3, #4/18/2000#, #12/1/2000#, #5/2/2003#)");  // due in 2000: a real start
    ExecuteRaw(task + u"(14, 2, 3, #4/19/2000#, #6/1/2003#, #5/2/2003#)");   // another start
    // With a single country left, a count above 200 can only come from the refresh.
    ExecuteRaw(u"DELETE FROM Country WHERE CountryID <> 840");

    TZelData& data = OpenData();

    ASSERT_TRUE(data.ZelConnection->Connected());
    EXPECT_TRUE(data.DisplayContact->Active());
    // The version is taken after the repairs have finished, so finding the program's own version
    // here also means that no repair failed.
    EXPECT_EQ(static_cast<TFullVersion>(data.ZelConnection->GetInt64Prop(skCountryUpdateVersion)),
              GetFullVer(GetExeFileName()));
    EXPECT_GT(ReadRaw(u"SELECT Count(*) FROM Country").AsInteger(), 200) << "countries refreshed";
    EXPECT_EQ(ReadRaw(u"SELECT LifetimeTotal FROM Contact WHERE ContactID = 2").AsDouble(), 100.0);
    EXPECT_TRUE(ReadRaw(u"SELECT StartDate FROM Task WHERE TaskID = 11").IsNull());
    for (Integer kept : {12, 13, 14})
        EXPECT_FALSE(ReadRaw(u"SELECT StartDate FROM Task WHERE TaskID = " + IntToStr(kept)).IsNull()) << kept;
    EXPECT_EQ(ReadRaw(u"SELECT Notes FROM Contact WHERE ContactID = 2").AsWideString(), u"");
    // The converted column refuses Null from now on.
    EXPECT_THROW(ExecuteRaw(u"UPDATE Contact SET Notes = Null WHERE ContactID = 2"), Exception);
    // The lists are seeded after every opening.
    EXPECT_EQ(data.TimeFrame->DescFromID(1), u"monthly");

    // Opening again repairs nothing more: a placeholder task written now stays.
    ExecuteRaw(u"UPDATE Task SET StartDate = #4/18/2000# WHERE TaskID = 11");
    // The stored version is now the program's. Task 11 again meets every condition of the repair,
    // since the raw update left its due and edit dates in 2003, so its start would vanish if the
    // repair ran a second time.
    data.ZelConnection->Close();
    data.ZelConnection->SetMdbFileName(FFileName);
    data.ZelConnection->Open();
    EXPECT_FALSE(ReadRaw(u"SELECT StartDate FROM Task WHERE TaskID = 11").IsNull());
}

TEST_F(ZelDataTest, ANewDatabaseOnlyGetsTheProgramsVersion)
{
    // Zero marks a database no program version has opened yet. It is numerically below 1.6.57, so
    // a plain "older than" comparison would repair it; the task that follows would then lose its
    // start date.
    SetStoredVersion(0);
    ExecuteRaw(u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, StartDate, WhenDate, LastEdit) VALUES "
               u"(11, 2, 3, #4/18/2000#, #6/1/2003#, #5/2/2003#)");
    TZelData& data = OpenData();
    EXPECT_EQ(static_cast<TFullVersion>(data.ZelConnection->GetInt64Prop(skCountryUpdateVersion)),
              GetFullVer(GetExeFileName()));
    EXPECT_FALSE(ReadRaw(u"SELECT StartDate FROM Task WHERE TaskID = 11").IsNull());
}

TEST_F(ZelDataTest, TheModuleOpensTheDatabaseOpenAtTheLastEndAndStartsWithoutOneItCannotOpen)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    const WideString garbage = FFolder.WideFile("Garbage.zel");
    {
        TOrvFileStream file(garbage, fmCreate);
        // The length is that of the text without its terminating zero. The surrounding block
        // closes the stream before the module tries the file.
        file.WriteBuffer("not a database", 14);
    }
    struct TCase {
        WideString File;
        bool Opens;
    };
    for (const TCase& c : {TCase{FFileName, true}, TCase{garbage, false}}) {
        SCOPED_TRACE(Utf16ToUtf8(c.File));
        {
            // Written before the module exists, because its constructor reads these values to
            // decide what to open. The second pass overwrites what the first module left in the
            // key.
            TOrvRegistryQV registry;
            registry.GotoKey(u"\\Software\\Orv\\OrvZel\\OrvZelDB", true);
            registry.WriteString(u"MdbFileName", c.File);
            registry.WriteBool(u"Connected", true);
        }
        // Cleared for each case, so a message counted below belongs to this opening.
        FPrompts.clear();
        TZelData data(nullptr);
        EXPECT_EQ(data.ZelConnection->Connected(), c.Opens);
        EXPECT_EQ(FPrompts.empty(), c.Opens) << "a failure is shown";
        if (c.Opens) {
            EXPECT_EQ(data.DisplayContact->RecordCount(), 3);
        }
    }
}

TEST_F(ZelDataTest, AProgramKeyThatCannotBeOpenedFailsTheModuleWithoutEndingTheProgram)
{
    // A settings file the registry cannot read is refused, never overwritten.
    std::ofstream(FRegistry.Folder().File("CurrentUser.reg")) << "Orv registry 1\n[Software\\Orv\\OrvZel]\nX=1:no\n";
    // The stream above is a temporary, closed at the end of its statement, so the whole text is on
    // disk before the constructor reads it.
    EXPECT_THROW(TZelData data(nullptr), Exception);
}

TEST_F(ZelDataTest, TheGiftsAndPicturesFollowTheShownContact)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    // Gift 100 is 40 against an appeal amount of 25; the appeal text checked below depends on the
    // gift being the larger.
    AddGift(100, 2, u"3/1/2024", u"40", u"25");
    AddGift(101, 2, u"4/1/2024", u"60");
    AddGift(102, 3, u"4/2/2024", u"70");
    ExecuteRaw(u"INSERT INTO Picture (PictureID, ContactID, Format) VALUES (40, 3, 'jpeg')");
    ExecuteRaw(u"UPDATE Gift SET PersonallyReceived = True WHERE GiftID = 100");
    TZelData& data = OpenData();

    struct TCase {
        Integer Contact;
        std::vector<Integer> Gifts; // newest first
        int Pictures;
    };
    // Contact 1 comes last on purpose: it has no gifts or pictures, so rows left over from contact
    // 3 would show up.
    for (const TCase& c : {TCase{2, {101, 100}, 0}, TCase{3, {102}, 1}, TCase{1, {}, 0}}) {
        SCOPED_TRACE(c.Contact);
        data.DisplayContact->ForceID(c.Contact);
        std::vector<Integer> gifts;
        for (data.ContactGift->First(); !data.ContactGift->Eof(); data.ContactGift->Next())
            gifts.push_back(data.ContactGift->GetQID());
        EXPECT_EQ(gifts, c.Gifts);
        EXPECT_EQ(data.ContactPicture->RecordCount(), c.Pictures);
    }

    // The computed appeal column of a personal gift larger than its appeal.
    data.DisplayContact->ForceID(2);
    // Gifts run newest first, so the last row is gift 100 of March. Its text is built from the
    // personal mark "P", the 25.00 in parentheses because 40 exceeds it, and the appeal's
    // description.
    data.ContactGift->Last();
    EXPECT_EQ(data.ContactGift->FieldByName(u"AppealDesc")->DisplayText(), u"P: (25.00) Spring letter");

    // A pending edit of the shown contact is posted before its gift changes,
    // and a pending gift edit before the contact changes.
    data.DisplayContact->Edit();
    data.DisplayContact->FieldByName(u"Notes")->SetAsString(u"posted first");
    data.ContactGift->Edit();
    EXPECT_FALSE(data.DisplayContact->InEditMode());
    EXPECT_EQ(ReadRaw(u"SELECT Notes FROM Contact WHERE ContactID = 2").AsWideString(), u"posted first");
    // Left pending, so that the contact's Edit on the next line has something to post.
    data.ContactGift->FieldByName(u"Amount")->SetAsFloat(45);
    data.DisplayContact->Edit();
    EXPECT_FALSE(data.ContactGift->InEditMode());
    EXPECT_EQ(ReadRaw(u"SELECT Amount FROM Gift WHERE GiftID = 100").AsDouble(), 45.0);
    // Ends the contact's edit unposted, so the Append that follows starts with nothing pending on
    // either side.
    data.DisplayContact->Cancel();
    // A new gift belongs to the shown contact.
    data.ContactGift->Append();
    EXPECT_EQ(data.ContactGift->GetQContactID(), 2);
    data.ContactGift->Cancel();
}

TEST_F(ZelDataTest, OnlyAveragesOlderThanTheKnownGiftsAreRecalculated)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    AddGift(100, 2, u"3/1/2024", u"40");
    AddGift(101, 3, u"3/1/2024", u"40");
    // Gifts are known up to today, 15 May 2024.
    ExecuteRaw(u"UPDATE Contact SET LifetimeTotal = 0, LastDateInAve = #4/30/2024# WHERE ContactID = 2");
    // Contact 3 also has a gift of 40, so a total that stays 0 shows the contact was skipped, not
    // that there was nothing to add up.
    ExecuteRaw(u"UPDATE Contact SET LifetimeTotal = 0, LastDateInAve = #5/31/2024# WHERE ContactID = 3");
    TZelData& data = OpenData();
    data.UpdateOutOfDateAverages();
    EXPECT_EQ(ReadRaw(u"SELECT LifetimeTotal FROM Contact WHERE ContactID = 2").AsDouble(), 40.0);
    EXPECT_EQ(ReadRaw(u"SELECT LifetimeTotal FROM Contact WHERE ContactID = 3").AsDouble(), 0.0);
}

TEST_F(ZelDataTest, AGroupFieldChangeCancelledHalfWayLeavesEveryContactUnchanged)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    {
        // One connection and one transaction for the 97 rows keeps the test quick.
        TADOConnection raw(nullptr);
        raw.SetConnectionString(MakeMDBConnectString(FFileName, DefaultZelDatabasePassword(), false));
        raw.Open();
        raw.BeginTrans();
        // Contacts 4 to 100 are 97 rows; with the fixture's three the group has 100, and the
        // cancel at the 50th post falls in the middle.
        for (Integer id = 4; id <= 100; ++id)
            raw.Execute(u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, FileAs) "
                        u"VALUES (" + IntToStr(id) + u", 840, 840, 840, 'Contact " + IntToStr(id) + u"')");
        raw.Execute(u"UPDATE Contact SET User1 = 'old'");
        raw.CommitTrans();
    }
    TZelData& data = OpenData();
    TOrvFilteredContactTable& group = *data.DisplayContact;
    ASSERT_EQ(group.RecordCount(), 100);
    int contactChanges = 0;
    TZelDataChangeNotifier listener(nullptr);
    listener.SetZelChannel(scContact);
    listener.SetZelConnection(data.ZelConnection);
    listener.OnDataChange = [&](TObject*) { ++contactChanges; };

    // The user presses Cancel when half the group is done.
    int posts = 0;
    // Pressing the button from inside a post needs no message loop or timing: the progress form is
    // found among the open forms at exactly the 50th row.
    group.BeforePost = [&](TDataSet*) {
        if (++posts != 50)
            return;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* progress = dynamic_cast<TOrvProgMsgForm*>(Screen()->Forms(i)))
                progress->CancelBtnClick(progress);
    };
    EXPECT_THROW(SetGroupField(&group, group.FieldByName(u"User1"), u"new", u"Setting"), EAbort);
    // A lower bound, because the cancel need not take effect at the very post during which it was
    // pressed.
    EXPECT_GE(posts, 50);
    EXPECT_EQ(ReadRaw(u"SELECT Count(*) FROM Contact WHERE User1 = 'old'").AsInteger(), 100);
    // The file was checked above; this walks the still open group table, which must have dropped
    // the values it had already posted before the rollback.
    std::map<WideString, int> shown;
    for (group.First(); !group.Eof(); group.Next())
        ++shown[group.FieldByName(u"User1")->AsString()];
    EXPECT_EQ(shown, (std::map<WideString, int>{{u"old", 100}}));
    EXPECT_EQ(contactChanges, 1) << "listeners re-read once, after the rollback";

    // Not cancelled, every contact changes.
    group.BeforePost = nullptr;
    SetGroupField(&group, group.FieldByName(u"User1"), u"new", u"Setting");
    EXPECT_EQ(ReadRaw(u"SELECT Count(*) FROM Contact WHERE User1 = 'new'").AsInteger(), 100);
}

TEST_F(ZelDataTest, TheFieldChangeDialogOffersNeitherTheKeyNorDerivedColumns)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    TZelData& data = OpenData();
    TOrvTableFieldChangeForm form(nullptr);
    form.SetGroupTable(data.DisplayContact);
    TOrvStrings* offered = form.FieldNameBox->Items();
    EXPECT_GT(offered->Count(), 20);
    // Both the field names and the spaced display names are tried, as the box could list a column
    // under either.
    for (const char16_t* name : {u"File As", u"FileAs", u"Last Edit", u"LastEdit", u"ContactID", u"LifetimeTotal",
                                 u"LastGiftDate", u"AveMonthlyGift"})
        EXPECT_EQ(offered->IndexOf(name), -1) << Utf16ToUtf8(name);

    // Choosing a field fills the value box with that field's values in use.
    const int user1 = offered->IndexOf(data.DisplayContact->FieldByName(u"User1")->DisplayName());
    ASSERT_GE(user1, 0);
    ExecuteRaw(u"UPDATE Contact SET User1 = 'Board' WHERE ContactID = 2");
    // The value was written over another connection, so the open group must be read again before
    // the dialog can offer it.
    data.DisplayContact->RequeryPreservePosition();
    form.FieldNameBox->SetItemIndex(user1);
    // The handler is called directly, as the selection was made by code and not by the user.
    form.FieldNameBoxChange(nullptr);
    EXPECT_TRUE(form.ValueBox->Enabled());
    EXPECT_GE(form.ValueBox->Items()->IndexOf(u"Board"), 0);
    form.ValueBox->SetText(u"Board");
    EXPECT_EQ(form.ChosenField()->FieldName(), u"User1");
    EXPECT_EQ(form.ValueText(), u"Board");
    form.FieldNameBox->SetText(u"No such field");
    EXPECT_THROW(form.ChosenField(), EDatabaseError);

    form.FieldNameBox->SetText(offered->Strings(user1));
    form.FieldNameBoxChange(nullptr);
    form.ValueBox->SetText(u"Board");
    form.Show();
    // Lets the form paint before its window is grabbed.
    Application()->ProcessMessages();
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(form.Handle()));
    SaveTestArtifact(image, "GroupFieldChange");
}

} // namespace

namespace {

TEST_F(ZelDataTest, TheUsersQueriesRunOnTheLinkedQueryDatabaseAfterPendingEditsArePosted)
{
    SetStoredVersion(GetFullVer(GetExeFileName()));
    const WideString queryFile = FFolder.WideFile("Queries.mdb");
    CreateMDB(queryFile);
    {
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel\\SQLExport", true);
        registry.WriteString(u"QueryMDB", queryFile);
        registry.GotoKey(u"\\Software\\Orv\\OrvZel\\OrvZelDB", true);
        registry.WriteString(u"MdbFileName", FFileName);
        registry.WriteBool(u"Connected", true);
    }
    {
        // The block ends the module's life before the registry is read again below, so that check
        // sees the settings as its destruction leaves them.
        TZelData data(nullptr);
        ASSERT_TRUE(data.ZelConnection->Connected());
        EXPECT_EQ(data.SqlExporter->QueryMDB(), queryFile);
        data.DisplayContact->Edit();
        data.DisplayContact->FieldByName(u"Notes")->SetAsString(u"posted first");
        // The condition matches only the text still pending in the contact, so the count of 1
        // needs both the post before the query and a working link.
        data.SqlExporter->RunThisSQL(u"Notes", u"SELECT Notes FROM Contact WHERE Notes = 'posted first'", nullptr);
        EXPECT_FALSE(data.DisplayContact->InEditMode());
        // The results form is taken to be the component Application received last, so nothing may
        // create another one between the query and this line.
        auto* results = dynamic_cast<TOrvSqlQueryResultsForm*>(
            Application()->Components(Application()->ComponentCount() - 1));
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->CountLabel->Caption(), u"1") << "the query ran through the link to the partner database";
        delete results;
    }
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel\\SQLExport", false);
    EXPECT_EQ(registry.ReadStringDef(u"QueryMDB", u""), queryFile);
}

} // namespace
