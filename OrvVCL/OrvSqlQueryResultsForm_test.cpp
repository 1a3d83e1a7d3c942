/*
 * Runs queries against a scratch database and checks the window that RunQueryResults opens for
 * them. One test looks at how values, labels and the count appear, one follows the count while
 * rows arrive in the background, and one makes the query fail. The first two delete the window
 * themselves, since they never close it.
 */
#include "OrvSqlQueryResultsForm.h"

#include "DBFields.h"
#include "FormTestSupport.h"
#include "OrvADOConnection.h"
#include "OrvScratchDatabase.h"
#include "OrvDB.h"
#include "IntegerText.h"
#include "OrvClientTable.h"
#include "OrvTable.h"
#include "PumpMessages.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

class QueryResults : public testing::Test {
protected:
    void SetUp() override
    {
        Connection.Execute(u"CREATE TABLE Contact (ContactID LONG, FileAs TEXT(50), Notes MEMO, Pledge CURRENCY)");
        Connection.Execute(u"INSERT INTO Contact VALUES (1, 'Zoë', 'first\r\nsecond', 12.5)");
        Connection.Execute(u"INSERT INTO Contact VALUES (2, 'Ann', Null, 3)");
    }
    // Must stay the first member: the two references below bind to parts of it, and members are
    // initialised in the order they are declared.
    TOrvScratchDatabase Scratch;
    TTempFolder& Folder = Scratch.Folder;
    TOrvMdbConnection& Connection = Scratch.Connection;
};

TEST_F(QueryResults, TheWindowShowsTheRowsOnOneLineWithTheirCount)
{
    TOrvTable Reference(nullptr);
    Reference.SetConnection(&Connection);
    Reference.SetCommandText(u"SELECT FileAs FROM Contact");
    Reference.Open();
    // The label differs from the field name, so the result field can only have got it from
    // Reference.
    Reference.FieldByName(u"FileAs")->SetDisplayLabel(u"File As");

    TOrvSqlQueryResultsForm* Form =
        RunQueryResults(u"Contacts", &Connection, u"SELECT * FROM Contact ORDER BY ContactID", true, &Reference);
    EXPECT_EQ(Form->Caption(), u"Contacts");
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->CountLabel->Caption(), u"2");
    EXPECT_EQ(Form->Query1()->FieldByName(u"FileAs")->DisplayName(), u"File As");
    EXPECT_EQ(GetWideDisplayText(Form->Query1()->FieldByName(u"Notes")), u"first \u00B6 second");
    EXPECT_EQ(GetWideDisplayText(Form->Query1()->FieldByName(u"Pledge")), u"12.50") << "the currency's decimals";
    ShowAndSaveTestArtifact(*Form, "QueryResults");
    delete Form;
}

TEST_F(QueryResults, ManyRowsShowAnEstimatedCountAtOnceAndTheExactOneWhenAllHaveCome)
{
    Connection.Execute(u"CREATE TABLE Digit (D LONG)");
    for (int D = 0; D < 10; ++D)
        Connection.Execute(u"INSERT INTO Digit VALUES (" + IntToStr(D) + u")");
    Connection.Execute(u"CREATE TABLE Number (N LONG)");
    // Joining the ten digits with themselves three times gives 10 * 10 * 10 rows, each number from
    // 0 to 999 once: digits 4, 0 and 7 make 407.
    Connection.Execute(u"INSERT INTO Number (N) SELECT A.D * 100 + B.D * 10 + C.D FROM Digit AS A, Digit AS B, Digit AS C");
    const WideString Thousand = u"SELECT N FROM Number";

    TOrvSqlQueryResultsForm* Form = RunQueryResults(u"Numbers", &Connection, Thousand, true, nullptr);
    TOrvClientTable* Query = Form->Query1();
    EXPECT_EQ(Form->CountLabel->Caption(), u"0") << "no progress yet";
    EXPECT_FALSE(Query->Eof()) << "the first rows are there";
    // The fetch is stepped by hand, without running messages, so that each interim count can be
    // checked before the next replaces it.
    Query->FetchNext();
    EXPECT_EQ(Query->FetchProgressCount(), 1);
    EXPECT_EQ(Form->CountLabel->Caption(), u"50");
    Query->FetchNext();
    EXPECT_EQ(Form->CountLabel->Caption(), u"65");
    ASSERT_TRUE(PumpMessagesUntil([&] { return Form->CountLabel->Caption() == u"1000"; }));
    EXPECT_EQ(Query->RecNo(), 1) << "a table at its start stays there";
    delete Form;

    // Without the background fetch every row is there at once.
    Form = RunQueryResults(u"Numbers", &Connection, Thousand, false, nullptr);
    EXPECT_EQ(Form->CountLabel->Caption(), u"1000");
    delete Form;
}

TEST_F(QueryResults, AFailingQueryShowsNoWindow)
{
    // The window belongs to the application, so an unchanged component count shows that the failed
    // one was freed.
    const int Before = Application()->ComponentCount();
    EXPECT_THROW(RunQueryResults(u"Bad", &Connection, u"SELECT * FROM Missing", true, nullptr), Exception);
    EXPECT_EQ(Application()->ComponentCount(), Before);
}

} // namespace
