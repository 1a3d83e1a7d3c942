#include "AdoRecordsetRow.h"

#include "JetEngine.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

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

// A row's places take one, two or four bytes by the size of its data: the
// values on both sides of each step read back.
TEST(AdoRecordsetRow, KeepsRowsAtEachStepOfThePlaceSize)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{65535}, std::size_t{65536}}) {
        const std::string bytes(size, '\x7F');
        const std::vector<Variant> values = {Variant(true), Variant(std::string_view(bytes)), Variant(static_cast<Integer>(-5)),
                                             Variant(u"end")};
        const TAdoRowRef row = TAdoRow::FromValues(values);
        ExpectSameValues(*row, values);
        EXPECT_EQ(row->Value(1).AsAnsiString().size(), size);
        EXPECT_EQ(row->Text(3), u"end");
    }
}

// Rows read into a pool share its slabs: they keep their values after the
// pool has moved on or gone, whatever order the others are freed in, across
// slabs of every size and beside a row too large for a slab.
TEST(AdoRecordsetRow, PooledRowsOutliveTheirPoolAndEachOther)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("pool.zel");
    TJetEngine::Create(file, u"");
    const auto engine = TJetEngine::Open(file, u"", false);
    engine->Execute(u"CREATE TABLE T (ID LONG NOT NULL CONSTRAINT PK PRIMARY KEY, Name MEMO)");
    const int rows = 30000; // about 3 MB of rows: every slab size up to the largest
    const auto nameOf = [](int id) {
        return id == 7 ? WideString(300000, u'L') : u"name " + AsciiToWide(std::to_string(id)) + WideString(80, u'\u00E9');
    };
    engine->BeginTrans();
    {
        TJetStatement insert(*engine, u"INSERT INTO T VALUES (?, ?)");
        for (int id = 0; id < rows; ++id) {
            insert.Reset();
            insert.Bind(1, Variant(static_cast<Integer>(id)));
            insert.Bind(2, Variant(nameOf(id)));
            insert.Step();
        }
    }
    engine->CommitTrans();

    std::vector<TAdoRowRef> read;
    {
        TAdoRowPool pool;
        TJetStatement select(*engine, u"SELECT ID, Name FROM T ORDER BY ID");
        while (select.Step())
            read.push_back(TAdoRow::Read(select, 2, &pool));
        pool.Restart();
        // A row read after the restart starts a slab of its own.
        TJetStatement again(*engine, u"SELECT ID, Name FROM T WHERE ID = 3");
        ASSERT_TRUE(again.Step());
        read.push_back(TAdoRow::Read(again, 2, &pool));
    }
    ASSERT_EQ(read.size(), static_cast<std::size_t>(rows) + 1);
    EXPECT_EQ(read[7]->Text(1), nameOf(7));
    EXPECT_EQ(read.back()->Integral(0), 3);
    EXPECT_EQ(read.back()->Text(1), nameOf(3));
    // Every other row goes, then the first half of the rest.
    for (std::size_t i = 0; i < read.size(); i += 2)
        read[i] = TAdoRowRef();
    for (std::size_t i = 1; i < read.size() / 2; i += 2)
        read[i] = TAdoRowRef();
    for (std::size_t i = read.size() / 2; i < read.size() - 1; ++i) {
        if (!read[i])
            continue;
        EXPECT_EQ(read[i]->Integral(0), static_cast<Int64>(i));
        EXPECT_EQ(read[i]->Text(1), nameOf(static_cast<int>(i)));
    }
}
