/*
 * Checks the translation of Jet SQL against exact engine text, the statements it must refuse, and
 * the reading of date literals. The first test walks a table of statement pairs and compares each
 * result character by character, so a change in spacing or parentheses fails as surely as a change
 * in meaning. No table lookup is passed in any call, so these cases cover what the translator does
 * without knowing column types. The date cases call the literal parser directly and compare with
 * values built by EncodeDate and EncodeTime.
 */
#include "JetSql.h"

#include "DateUtils.h"

#include <gtest/gtest.h>

namespace {

// The input is UTF-16 and the expected output a narrow string, matching the parameter and the
// return type of TranslateJetSql.
struct TTranslation {
    const char16_t* Jet;
    const char* Engine;
};

// Expected texts carry single spaces even where the input has two, as before ORDER BY in the first
// TOP case. TOP without ORDER BY becomes a plain LIMIT 5; with ORDER BY the limit is a count of
// rows ranked 5 or better, so ties stay. That count repeats the query, which is why parameters are
// numbered: both copies of ?1 take the same value. The date 3/7/2005 is day 38418, and 2:05:09 PM
// adds 50709 / 86400 = 0.586909722.
const TTranslation Translations[] = {
    {u"SELECT [Full Name] FROM [My Table];", "SELECT \"Full Name\" FROM \"My Table\""},
    {u"SELECT * FROM T WHERE A = \"x\"\"y\" AND B = 'it''s'", "SELECT * FROM T WHERE A = 'x\"y' AND B = 'it''s'"},
    {u"UPDATE T SET F = TRUE, G = No WHERE H = False", "UPDATE T SET F = -1, G = 0 WHERE H = 0"},
    {u"SELECT T.Yes FROM T", "SELECT T.Yes FROM T"},
    {u"SELECT TOP 5 A, COUNT(*) FROM T GROUP BY A  ORDER BY COUNT(*) DESC",
     "SELECT A, COUNT(*) FROM T GROUP BY A ORDER BY (COUNT(*)) COLLATE JETTEXT DESC LIMIT (SELECT COUNT(*) FROM (SELECT "
     "RANK() OVER (ORDER BY jet_top_key1 COLLATE JETTEXT DESC) AS jet_top_rank FROM (SELECT A, COUNT(*), COUNT(*) AS "
     "jet_top_key1 FROM T GROUP BY A)) WHERE jet_top_rank <= 5)"},
    {u"SELECT A FROM T WHERE UCase(A) = 'X' AND B = 'y' AND 'a' = C AND D + 1 = 2 GROUP BY Left(A, 1), B ORDER BY A & B DESC, C, 1",
     "SELECT A FROM T WHERE (jet_ucase(A)) COLLATE JETTEXT = 'X' AND B = 'y' AND 'a' = C AND jet_add(D, 1) = 2 GROUP BY "
     "(jet_left(A, 1)) COLLATE JETTEXT, B ORDER BY (jet_concat(A, B)) COLLATE JETTEXT DESC, C, 1"},
    {u"UPDATE T SET A = 'x', B = Left(C, 2) WHERE D = 1", "UPDATE T SET A = 'x', B = jet_left(C, 2) WHERE D = 1"},
    {u"SELECT DISTINCT A = B AS X, C, NOT D, E Is Null FROM T WHERE F = G",
     "SELECT DISTINCT -(A = B) AS X, C, -(NOT D), -(E Is Null) FROM T WHERE F = G"},
    {u"SELECT TOP 5 A FROM T", "SELECT A FROM T LIMIT 5"},
    {u"SELECT DISTINCTROW A FROM T", "SELECT A FROM T"},
    {u"DELETE * FROM Gift A WHERE Temp IN (SELECT Temp FROM Gift B  Where (A.LastEdit < B.LastEdit))",
     "DELETE FROM Gift AS A WHERE Temp IN (SELECT Temp FROM Gift B Where (A.LastEdit < B.LastEdit))"},
    {u"DELETE Gift.* FROM Gift WHERE X = 1", "DELETE FROM Gift WHERE X = 1"},
    {u"SELECT A & ' ' & B FROM T", "SELECT jet_concat(jet_concat(A, ' '), B) FROM T"},
    {u"SELECT A + B * 2 - C + D FROM T", "SELECT jet_add((jet_add(A, B * 2) - C), D) FROM T"},
    {u"SELECT -A FROM T WHERE B = -1", "SELECT - A FROM T WHERE B = - 1"},
    {u"SELECT Left(Name, 3), Mid([Description],9), Now(), Date() FROM T",
     "SELECT jet_left(Name, 3), jet_mid(\"Description\", 9), jet_now(), jet_date() FROM T"},
    {u"SELECT (Year([GiftDate])*12)+Month([GiftDate]) AS Y12M FROM Gift",
     "SELECT jet_add((jet_year(\"GiftDate\") * 12), jet_month(\"GiftDate\")) AS Y12M FROM Gift"},
    {u"SELECT A Mod 3 FROM T", "SELECT jet_mod(A, 3) FROM T"},
    {u"SELECT A / B * C, A * B / C, -A \\ B * C Mod D + E FROM T",
     "SELECT jet_div(A, B) * C, jet_div(A * B, C), jet_add(jet_mod(jet_intdiv(- A, B * C), D), E) FROM T"},
    {u"SELECT T.*, COUNT(*) FROM T WHERE A = ? * 2 OR B = ?", "SELECT T.*, COUNT(*) FROM T WHERE A = ?1 * 2 OR B = ?2"},
    {u"SELECT TOP 1 A FROM T WHERE B = ? ORDER BY A",
     "SELECT A FROM T WHERE B = ?1 ORDER BY A LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY jet_top_key1) AS "
     "jet_top_rank FROM (SELECT A, A AS jet_top_key1 FROM T WHERE B = ?1)) WHERE jet_top_rank <= 1)"},
    {u"SELECT * FROM A INNER JOIN (B INNER JOIN C ON B.X = C.X) ON A.Y = C.Y",
     "SELECT * FROM A INNER JOIN (B INNER JOIN C ON B.X = C.X) ON A.Y = C.Y"},
    {u"SELECT * FROM T WHERE D >= #3/7/2005#", "SELECT * FROM T WHERE D >= 38418.0"},
    {u"SELECT * FROM T WHERE D = #3/7/2005 2:05:09 PM#", "SELECT * FROM T WHERE D = 38418.586909722224"},
    {u"SELECT * FROM T WHERE [Description] Like 'Pending[-]%'",
     "SELECT * FROM T WHERE \"Description\" Like 'Pending[-]%'"},
};

} // namespace

TEST(JetSql, TranslatesEachConstruct)
{
    // The expected text is added to the message so that a failure names its row in the table.
    for (const auto& t : Translations)
        EXPECT_EQ(TranslateJetSql(t.Jet), t.Engine) << std::string(t.Engine);
}

TEST(JetSql, RefusesBrokenText)
{
    // Covers an unclosed quote, bracket and hash, parentheses unbalanced in either direction, and
    // two hash literals that close properly but hold no valid date.
    for (const char16_t* bad : {u"SELECT 'open", u"SELECT [open", u"SELECT #1/2/2005", u"SELECT (1", u"SELECT 1)",
                                u"SELECT #13/45/2005#", u"SELECT #hello#"})
        EXPECT_THROW(TranslateJetSql(bad), EJetSyntaxError) << std::u16string(bad).size();
}

TEST(JetSql, ReadsDateLiterals)
{
    // Month comes first with slashes and year first with dashes. 12:30 AM is half past midnight,
    // hour 0 is accepted together with AM, and a time alone gives just the fraction of a day.
    struct {
        const char16_t* Text;
        TDateTime Expected;
    } cases[] = {
        {u"3/7/2005", EncodeDate(2005, 3, 7)},
        {u"2005-03-07", EncodeDate(2005, 3, 7)},
        {u"12/31/1999 11:59:59 PM", EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0)},
        {u"1/1/2000 12:30:00 AM", EncodeDate(2000, 1, 1) + EncodeTime(0, 30, 0, 0)},
        {u"0:05:09 AM", EncodeTime(0, 5, 9, 0)},
        {u"14:00", EncodeTime(14, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a parser that returned true without storing a
        // result would be caught.
        TDateTime value = -1;
        ASSERT_TRUE(TryParseJetDate(c.Text, value));
        EXPECT_DOUBLE_EQ(value, c.Expected);
    }
    TDateTime ignored;
    // February 30 passes a simple limit of 31 days, so this needs the real length of the month;
    // 13:00 PM mixes a 24-hour time with a 12-hour mark.
    EXPECT_FALSE(TryParseJetDate(u"2/30/2005", ignored));
    EXPECT_FALSE(TryParseJetDate(u"13:00 PM", ignored));
}
