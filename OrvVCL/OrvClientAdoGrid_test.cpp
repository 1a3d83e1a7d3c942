#include "OrvClientAdoGrid.h"

#include "ADODataSet.h"
#include "DBFields.h"
#include "OrvADOConnection.h"
#include "OrvScratchDatabase.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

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

    FilterByValue(&Data, Data.FieldByName(u"Name"), u"Cy");
    EXPECT_THROW(CustomizeFilter(&Data, u"Name = = 'x"), Exception);
    EXPECT_EQ(Data.Filter(), u"Name = 'Cy'");
    EXPECT_TRUE(Data.Filtered());
    EXPECT_EQ(Ids(), "4");
}

} // namespace
