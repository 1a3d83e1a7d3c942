#include "AdoRecordsetRow.h"

#include "JetEngine.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Each value comes back with its own type and value.
void ExpectSameValues(const TAdoRow& row, const std::vector<Variant>& values)
{
    ASSERT_EQ(row.Count(), static_cast<int>(values.size()));
    for (int i = 0; i < row.Count(); ++i) {
        const Variant& expected = values[static_cast<std::size_t>(i)];
        const Variant value = row.Value(i);
        EXPECT_EQ(row.VType(i), expected.VType()) << i;
        EXPECT_EQ(value.VType(), expected.VType()) << i;
        if (expected.IsArray()) {
            EXPECT_EQ(value[1].AsWideString(), expected[1].AsWideString()) << i;
        } else if (!expected.IsNull() && !expected.IsEmpty()) {
            EXPECT_TRUE(VarSameValue(value, expected)) << i;
        }
    }
}

} // namespace

TEST(AdoRecordsetRow, KeepsEveryKindOfValueInOneBlock)
{
    const std::vector<Variant> values = {
        Variant(std::string_view("abc")), // odd byte count before a text: the text stays aligned
        Variant(u"\u0416\u4E2D x"),
        Null(),
        Variant(),
        Variant(true),
        Variant(false),
        Variant(static_cast<std::int16_t>(-7)),
        Variant(static_cast<Word>(65535)),
        Variant(static_cast<Integer>(-2147483647 - 1)),
        Variant(static_cast<Int64>(1) << 40),
        Variant(Currency::FromRaw(-123456789)),
        Variant(0.1),
        Variant::FromDateTime(45000.75),
        Variant(WideString()),
        Variant(std::string_view()),
        VarArrayOf({Variant(1), Variant(u"two")}),
    };
    const TAdoRowRef row = TAdoRow::FromValues(values);
    ExpectSameValues(*row, values);
    EXPECT_EQ(row->Text(1), u"\u0416\u4E2D x");
    EXPECT_EQ(row->Integral(10), -123456789);
    EXPECT_EQ(row->Real(12), 45000.75);
    ExpectSameValues(*TAdoRow::FromValues(row->Values()), values);

    // A reference keeps the block after the others are gone.
    TAdoRowRef kept = row;
    {
        TAdoRowRef moved = std::move(kept);
        kept = moved;
    }
    ExpectSameValues(*kept, values);
}

// Past 64 KB of data a row's places take 32 bits: the values after a long
// text, and a row of many empty fields, read back as they were.
TEST(AdoRecordsetRow, KeepsRowsOfLongTextsAndOfManyEmptyFields)
{
    const WideString longText(70000, u'x');
    const std::vector<Variant> values = {Variant(u"before"), Variant(longText), Variant(static_cast<Integer>(7)),
                                         Variant(std::string_view("odd")), Variant(u"after"), Variant(2.5)};
    const TAdoRowRef row = TAdoRow::FromValues(values);
    ExpectSameValues(*row, values);
    EXPECT_EQ(row->Text(1).size(), longText.size());
    EXPECT_EQ(row->Text(4), u"after");

    std::vector<Variant> sparse(300, Null());
    sparse[150] = Variant(u"middle");
    sparse[299] = Variant(Currency::FromRaw(5));
    ExpectSameValues(*TAdoRow::FromValues(sparse), sparse);
}

TEST(AdoRecordsetRow, ReadsTheStatementsRowAsItsValuesWouldBe)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("row.zel");
    TJetEngine::Create(file, u"");
    const auto engine = TJetEngine::Open(file, u"", false);
    engine->Execute(u"CREATE TABLE T (ID LONG NOT NULL CONSTRAINT PK PRIMARY KEY, Name TEXT(20), Notes MEMO, "
                    u"Amount CURRENCY, Flag BIT NOT NULL, Seen DATETIME, Ratio DOUBLE, Picture LONGBINARY)");
    engine->Execute(u"INSERT INTO T VALUES (1, 'Ann', 'caf\u00E9 \u4E2D', 12.34565, True, #2024-03-01#, 0.5, NULL)");
    engine->Execute(u"INSERT INTO T (ID, Flag) VALUES (2, False)");
    engine->Execute(u"INSERT INTO T (ID, Name, Flag) VALUES (3, 'plain ASCII text', True)");
    {
        // An odd count of bytes, then a text: the text's place stays even.
        TJetStatement picture(*engine, u"UPDATE T SET Picture = ? WHERE ID > 1");
        picture.Bind(1, Variant(std::string_view("odd")));
        picture.Step();
    }
    TJetStatement statement(*engine, u"SELECT T.*, ID * 2 AS Twice, Name AS Again FROM T ORDER BY ID");
    while (statement.Step()) {
        std::vector<Variant> values;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            values.push_back(statement.Value(i));
        ExpectSameValues(*TAdoRow::Read(statement, statement.ColumnCount()), values);
    }
}
