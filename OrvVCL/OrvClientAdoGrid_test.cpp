/*
 * Checks sorting and filtering on a small scratch table, first by calling the free functions on a
 * bare data set, then by clicking the menu items of a results form's grid. Filters are judged by
 * their text and by the rows that remain. The fixture fills the table and opens the data set
 * before each test.
 */
#include "OrvClientAdoGrid.h"

#include "ADODataSet.h"
#include "DBFields.h"
#include "OrvADOConnection.h"
#include "OrvScratchDatabase.h"
#include "OrvSqlQueryResultsForm.h"
#include "OrvTable.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {

// City Bern matches rows 1, 2 and 4 and the name O'Brien rows 2 and 3, so only row 2 meets both
// conditions and a lost one would show in the result.
class ResultsGridMenu : public testing::Test {
protected:
    void SetUp() override
    {
        Connection.Execute(u"CREATE TABLE T (ID LONG, City TEXT(20), Name TEXT(20))");
        for (const char16_t* Row : {u"1, 'Bern', 'Ann'", u"2, 'Bern', 'O''Brien'", u"3, 'Chur', 'O''Brien'", u"4, 'Bern', 'Cy'"})
            Connection.Execute(u"INSERT INTO T VALUES (" + WideString(Row) + u")");
        Data.SetConnection(&Connection);
        Data.SetCommandText(u"SELECT * FROM T ORDER BY ID");
        Data.Open();
    }
    // Joins the IDs in their present order, so rows 1, 2 and 4 give "124". The walk leaves the
    // data set at its end, so the tests look at the current record before calling this.
    std::string Ids()
    {
        std::string Out;
        for (Data.First(); !Data.Eof(); Data.Next())
            Out += std::to_string(Data.FieldByName(u"ID")->AsInteger());
        return Out;
    }

    TOrvScratchDatabase Scratch;
    TTempFolder& Folder = Scratch.Folder;
    TOrvMdbConnection& Connection = Scratch.Connection;
    // Declared last and so destroyed first, while the connection it uses still exists.
    TADODataSet Data{nullptr};
};

TEST_F(ResultsGridMenu, TwoSelectionsKeepBothConditionsAndQuotesAreDoubled)
{
    Data.First();
    Data.Next(); // Bern, O'Brien
    FilterBySelection(&Data, Data.FieldByName(u"City"), false);
    FilterBySelection(&Data, Data.FieldByName(u"Name"), false);
    EXPECT_EQ(Data.Filter(), u"(City = 'Bern') AND (Name = 'O''Brien')");
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 2) << "the record stays current";
    EXPECT_EQ(Ids(), "2");

    FilterByValue(&Data, Data.FieldByName(u"City"), u"Chur");
    EXPECT_EQ(Data.Filter(), u"City = 'Chur'");
    EXPECT_EQ(Ids(), "3");

    RemoveFilterSort(&Data);
    // Ids() left the data set at its end; this makes row 1, a Bern row, the selection to exclude.
    Data.First();
    FilterBySelection(&Data, Data.FieldByName(u"City"), true);
    EXPECT_EQ(Data.Filter(), u"(City <> 'Bern')");
    EXPECT_EQ(Ids(), "3");
}

TEST_F(ResultsGridMenu, SortAndARefusedFilterKeepsTheFormerOne)
{
    SortClientDataSet(&Data, Data.FieldByName(u"City"), true);
    EXPECT_EQ(Data.Sort(), u"City DESC");
    Data.First();
    EXPECT_EQ(Data.FieldByName(u"City")->AsString(), u"Chur");
    SortClientDataSet(&Data, nullptr, false);
    EXPECT_EQ(Data.Sort(), u"City DESC") << "no field: nothing happens";

    // A working filter is put in place first, so that its return after the refusal can be seen.
    FilterByValue(&Data, Data.FieldByName(u"Name"), u"Cy");
    EXPECT_THROW(CustomizeFilter(&Data, u"Name = = 'x"), Exception);
    EXPECT_EQ(Data.Filter(), u"Name = 'Cy'");
    EXPECT_TRUE(Data.Filtered());
    EXPECT_EQ(Ids(), "4");
}

TEST_F(ResultsGridMenu, ATitleOffersTheSortItemsAndACellTheFilterItemsOnItsField)
{
    TScriptedPrompts Prompts;
    std::unique_ptr<TOrvSqlQueryResultsForm> Form(
        RunQueryResults(u"T", &Connection, u"SELECT * FROM T ORDER BY ID", false, nullptr));
    TOrvClientAdoGrid* Grid = Form->Grid;
    TOrvClientAdoGridFrame* Menu = Grid->Frame();
    TOrvTable* Rows = Form->Query1();
    // Aims at the middle of a cell; column 0 is the indicator and row 0 the titles.
    auto RightClick = [&](int Col, int Row) {
        const TRect Cell = Grid->CellRect(Col, Row);
        return Grid->PrepareContextMenu((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
    };

    ASSERT_TRUE(RightClick(2, 0)); // the City title
    EXPECT_TRUE(Menu->SortAscending1->Visible());
    EXPECT_FALSE(Menu->FilterBySelection1->Visible());
    EXPECT_FALSE(Menu->CustomizeFilter1->Visible());
    Menu->SortDescending1->Click();
    EXPECT_EQ(Rows->Sort(), u"City DESC");
    ASSERT_TRUE(RightClick(0, 0)); // the indicator's title: no field
    Menu->SortAscending1->Click();
    // With no field remembered, the ascending sort did nothing and the earlier one stands.
    EXPECT_EQ(Rows->Sort(), u"City DESC");

    Rows->First(); // Chur, O'Brien
    // Index 2 is Name, as the indicator is not counted here. The click below lands on the ID
    // column, which shows that the selected field is the one used.
    Grid->SetSelectedIndex(2);
    ASSERT_TRUE(RightClick(1, 1));
    EXPECT_TRUE(Menu->FilterBySelection1->Visible());
    EXPECT_EQ(Menu->Field(), Rows->FieldByName(u"Name"));
    Menu->FilterBySelection1->Click();
    EXPECT_EQ(Rows->Filter(), u"(Name = 'O''Brien')");
    EXPECT_EQ(Rows->RecordCount(), 2);

    Prompts.Type(u"Bern");
    Menu->FilterByValue1->Click();
    EXPECT_EQ(Prompts.Asked.back(), u"Filter Name: Enter a value:");
    EXPECT_EQ(Rows->Filter(), u"Name = 'Bern'");
    // The typed city was compared with Name, the field remembered from the right-click, so no row
    // matches.
    EXPECT_EQ(Rows->RecordCount(), 0);

    Prompts.Type(u"City = = 'x");
    EXPECT_THROW(Menu->CustomizeFilter1->Click(), Exception);
    EXPECT_EQ(Prompts.Asked.back(), u"Custom Filter: Enter a filter:");
    EXPECT_EQ(Rows->Filter(), u"Name = 'Bern'");
    Menu->RemoveFilterSort1->Click();
    EXPECT_EQ(Rows->Filter(), u"");
    EXPECT_EQ(Rows->Sort(), u"");
    EXPECT_EQ(Rows->RecordCount(), 4);

    // The scroll box moves through the rows once it is let go.
    Rows->First();
    // The low word is the scroll code and the high word the position, 2. Tracking must leave the
    // first record current.
    SendMessageW(Grid->Handle(), WM_VSCROLL, SB_THUMBTRACK | (2 << 16), 0);
    EXPECT_EQ(Rows->RecNo(), 1);
    SendMessageW(Grid->Handle(), WM_VSCROLL, SB_THUMBPOSITION | (2 << 16), 0);
    // Positions count from 0 and records from 1, so position 2 is record 3.
    EXPECT_EQ(Rows->RecNo(), 3);

    // A pop-up menu of the grid's own replaces the frame's.
    TOrvPopupMenu Own(nullptr);
    Grid->SetPopupMenu(&Own);
    EXPECT_FALSE(RightClick(1, 1));
    // The grid must let go of Own before it is destroyed at the end of the test.
    Grid->SetPopupMenu(nullptr);
}

} // namespace
