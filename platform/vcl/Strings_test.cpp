/*
 * Checks the in-memory string list: how text splits and joins, what Assign copies and refuses, how
 * bad indexes fail, and where loading from a stream starts.
 */
#include "Strings.h"

#include "ClassesErrors.h"
#include "Streams.h"

#include <gtest/gtest.h>

TEST(TStringList, TextEndsEveryLineAndSplitsAtEachKindOfBreak)
{
    struct Case {
        AnsiString text;
        std::vector<AnsiString> lines;
    };
    // A break at the end adds no empty string, and a second break right after the first gives one
    // in the middle. The zero byte in the fifth case cuts off "c"; its length is given because a
    // plain literal would stop at that byte.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {std::string("a\nb\0c", 5), {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.Strings(i), c.lines[i]) << c.text;
    }

    TStringList list;
    list.Add("x");
    list.Add("y");
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(TStringList, AssignCopiesStringsAndObjectsAndRefusesOthers)
{
    TObject marker;
    TStringList source;
    source.AddObject("one", &marker);
    source.Add("two");

    TStringList copy;
    copy.Add("old");
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Strings(0), "one");
    EXPECT_EQ(copy.Objects(0), &marker);
    EXPECT_EQ(copy.Strings(1), "two");

    // A plain TPersistent is not a string list, so Assign passes it to the base class, which
    // raises.
    TPersistent other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(TStringList, BadIndexesRaiseTheListErrorAndChangeNothing)
{
    TStringList list;
    list.Add("a");
    try {
        list.Get(1);
        FAIL() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
    }
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // With one string, index 1 would still be good for Insert, as it appends; 2 is the first bad
    // one.
    EXPECT_THROW(list.Insert(2, "b"), EStringListError);
    EXPECT_EQ(list.Text(), "a\r\n");
}

TEST(TStringList, StreamsCarryTheTextFromThePosition)
{
    TMemoryStream stream;
    // Position 5 lies just behind the bar, so the lines are "p" and "q". Saving adds a CR LF after
    // "q" that the loaded bytes did not have.
    stream.WriteBuffer("skip|p\r\nq", 9);
    stream.SetPosition(5);
    TStringList list;
    list.LoadFromStream(&stream);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(1), "q");

    TMemoryStream saved;
    list.SaveToStream(&saved);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.Memory()), saved.Size()), "p\r\nq\r\n");
}
