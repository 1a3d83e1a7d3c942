/*
 * Tests the search for an existing contact by name, from the SQL condition through the rules for a
 * close match to whole searches on a test database. The condition casts a wide net of similar
 * rows; a quiet search then takes a row only if it is the single close match, while other searches
 * offer the rows in a dialog. FindContactTest puts a scripted dialog in place of the real one: a
 * test queues its answers first, runs the search, and then checks what was shown and which
 * candidates were turned down.
 */
#include "FindContact.h"

#include "OrvQVClasses.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <algorithm>
#include <deque>

namespace {

// ---- the search condition and the close-match rules ----

TEST(FindContactWhereClauseTest, TheConditionForEachKindOfSearch)
{
    struct TCase {
        const char16_t *First, *Spouse, *Last, *Company;
        bool IncludeFirstName;
        const char16_t* Expected;
    };
    for (const TCase& c : {
             // At most five characters of a name are searched, after outer blanks are trimmed: "
             // Johnson " becomes 'Johns%'. An inner blank adds a second pattern without it, so
             // "Van Dyke" gives 'Van D%' and 'VanDy%'. The company counts only when there is no
             // personal name; its condition then also demands that the contact's name columns are
             // empty. First names are looked for anywhere in both FirstName and Spouse. The cut to
             // five comes before the escaping: "O'B[r%n" is cut to "O'B[r" and then written as
             // O''B[[]r, so no escape sequence is split.
             TCase{u"", u"", u"Smith", u"", false, u"(LastName LIKE 'Smith%') "},
             TCase{u"John", u"", u" Johnson ", u"Acme", false, u"(LastName LIKE 'Johns%') "},
             TCase{u"", u"", u"Van Dyke", u"", false,
                   u"((LastName LIKE 'Van D%')  OR (LastName LIKE 'VanDy%'))"},
             TCase{u"John", u"Mary", u"Smith", u"", true,
                   u"(LastName LIKE 'Smith%')  AND ((FirstName LIKE '%John%') OR (Spouse LIKE '%John%') OR "
                   u"(FirstName LIKE '%Mary%') OR (Spouse LIKE '%Mary%'))"},
             TCase{u"", u"", u"Smith", u"", true, u"(LastName LIKE 'Smith%') "},
             TCase{u"Jonathan", u"", u"", u"", true, u"((FirstName LIKE '%Jonat%') OR (Spouse LIKE '%Jonat%'))"},
             TCase{u"", u"", u"", u"Acme Corporation", true,
                   u"(CompanyName LIKE 'Acme %') AND (LastName = '') AND (FirstName = '') AND (Spouse = '')"},
             // Quotes and the characters LIKE gives a meaning stay plain text.
             TCase{u"", u"", u"O'B[r%n", u"", false, u"(LastName LIKE 'O''B[[]r%') "},
             TCase{u"_a", u"", u"", u"", true, u"((FirstName LIKE '%[_]a%') OR (Spouse LIKE '%[_]a%'))"},
         })
        EXPECT_EQ(FindContactWhereClause(c.First, c.Spouse, c.Last, c.Company, c.IncludeFirstName), c.Expected)
            << Utf16ToUtf8(c.Expected);
}

// A name of blanks counts as no name. An empty condition would select the whole contact table, so
// the function throws instead of returning one.
TEST(FindContactWhereClauseTest, WithoutANameConditionItIsAnInternalError)
{
    try {
        FindContactWhereClause(u"", u" ", u"", u"", true);
        FAIL() << "no error";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: (FindContactWhereClause) Can't build WHERE-clause without atleast "
                               u"one non-blank parameter.");
    }
    // First names only, but they are to be left out.
    EXPECT_THROW(FindContactWhereClause(u"John", u"", u"", u"Acme", false), EOrvInternalError);
}

// The number of letters compared depends on the shorter name but is at least four, so "Jon"
// against "Jonathan" compares "Jon" with "Jona" and fails. Two empty names match; an empty one
// against "Mary" does not.
TEST(CloseMatchTest, ComparesTheFirstLettersWithoutBlanksAndCase)
{
    struct TCase {
        const char16_t *A, *B;
        bool Close;
    };
    for (const TCase& c : {
             TCase{u"Jonathan", u"Jonathon", true}, // 6 letters compared
             TCase{u"Jon", u"Jonathan", false},     // at least 4 compared
             TCase{u"Chris", u"Christopher", true},
             TCase{u"Bob", u"Bobby", false},
             TCase{u" Mary Ann", u"MARYANN ", true},
             TCase{u"", u"", true},
             TCase{u"", u"Mary", false},
         }) {
        EXPECT_EQ(CloseMatch(c.A, c.B), c.Close) << Utf16ToUtf8(c.A) << " / " << Utf16ToUtf8(c.B);
        // The arguments are swapped to show that the rule is the same in both directions,
        // whichever name is shorter.
        EXPECT_EQ(CloseMatch(c.B, c.A), c.Close) << Utf16ToUtf8(c.B) << " / " << Utf16ToUtf8(c.A);
    }

    // With 0 the whole texts have to agree; with 5 their first five characters, blanks left out.
    // "12 Oak St" and "12 oak street" both start with "12oak", while "13 Oak St" already differs
    // in its second character.
    EXPECT_TRUE(VeryCloseMatch(u"Smith", u" smith", 0));
    EXPECT_FALSE(VeryCloseMatch(u"Smith", u"Smithers", 0));
    EXPECT_TRUE(VeryCloseMatch(u"Smith", u"Smithers", 5));
    EXPECT_TRUE(VeryCloseMatch(u"12 Oak St", u"12 oak street", 5));
    EXPECT_FALSE(VeryCloseMatch(u"12 Oak St", u"13 Oak St", 5));
}

// The family name has to agree in full, so Smithers does not match Smith. The two first names may
// be swapped between contact and spouse. A city that is given but different rules the match out,
// even when the names agree. Where the first names fail, the start of the street can still decide:
// "12 Oak St" fits "12 Oak Street".
TEST(CloseMatchTest, NamesMatchByFamilyThenFirstNamesEitherWayRoundThenStreet)
{
    const TMatchNames johnAndMary{u"John", u"Mary", u"Smith", u"", u"12 Oak Street", u"Springfield"};
    struct TCase {
        TMatchNames Searched;
        bool Match;
    };
    for (const TCase& c : {
             TCase{{u"Mary", u"John", u"smith", u"", u"", u""}, true},
             TCase{{u"John", u"Mary", u"Smith", u"", u"", u"Shelbyville"}, false},
             TCase{{u"John", u"Mary", u"Smithers", u"", u"", u""}, false},
             // Without a spouse the names do not match; the street still can.
             TCase{{u"John", u"", u"Smith", u"", u"", u""}, false},
             TCase{{u"John", u"", u"Smith", u"", u"12 Oak St", u""}, true},
             TCase{{u"John", u"", u"Smith", u"", u"99 Elm St", u""}, false},
         })
        EXPECT_EQ(VeryCloseMatchForNames(c.Searched, johnAndMary), c.Match)
            << Utf16ToUtf8(c.Searched.FirstName + u" " + c.Searched.LastName + u" " + c.Searched.Street);

    // With no personal names the company decides, compared in full apart from case, so "Acme" does
    // not match "Acme Corp".
    const TMatchNames acme{u"", u"", u"", u"Acme", u"", u""};
    EXPECT_TRUE(VeryCloseMatchForNames(acme, {u"", u"", u"", u"ACME", u"", u""}));
    EXPECT_FALSE(VeryCloseMatchForNames(acme, {u"", u"", u"", u"Acme Corp", u"", u""}));
    // A street alone is not enough to compare by, and the blank first name counts as missing.
    try {
        VeryCloseMatchForNames({u" ", u"", u"", u"", u"1 Main", u""}, johnAndMary);
        FAIL() << "no error";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(),
                  u"Internal Error: (VeryCloseMatch) Can't determine match without atleast one non-blank parameter.");
    }
}

// ---- searches on a database ----

struct TShownDialog {
    WideString Searched;
    std::vector<TFindContactCandidate> Candidates;
};

// ContactID matters for mrYes; the other answers leave it at -1.
struct TAnswer {
    TModalResult Result;
    Integer ContactID = -1;
};

// Runs searches on an open test database with a scripted dialog in place of the window. The hook
// is global, so the constructor keeps the previous one and the destructor puts it back; otherwise
// later tests would call a lambda whose fixture is gone.
class FindContactTest : public ZelDatabaseTest {
protected:
    FindContactTest()
    {
        FPreviousDialog = SetConfirmMatchDialog(
            [this](const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates, Integer& ID) {
                // Recorded before the answer is looked up, so that an unexpected dialog shows up
                // in Shown as well.
                Shown.push_back({Searched, Candidates});
                if (Answers.empty()) {
                    ADD_FAILURE() << "a dialog nobody expected";
                    return mrCancel;
                }
                const TAnswer answer = Answers.front();
                Answers.pop_front();
                ID = answer.ContactID;
                return answer.Result;
            });
        Open();
        AddContactLookups();
    }
    ~FindContactTest() override { SetConfirmMatchDialog(FPreviousDialog); }

    void AddPerson(Integer ID, const WideString& First, const WideString& Spouse, const WideString& Last,
                   const WideString& Street = {}, const WideString& City = {}, const WideString& State = {},
                   const WideString& Company = {})
    {
        // The values follow the order of the column list passed to AddContact below; a change to
        // one needs the same change in the other. FixSQLText lets names with quotes, such as
        // O'Brien, be stored.
        WideString values;
        for (const WideString& value : {First, Spouse, Last, Street, City, State, Company})
            values += u", '" + FixSQLText(value) + u"'";
        AddContact(ID, u", FirstName, Spouse, LastName, MailingAddress, MailingCity, MailingState, CompanyName",
                   values);
    }

    // A search without street and state.
    Integer Find(const WideString& First, const WideString& Spouse, const WideString& Last, bool Quiet,
                 const WideString& City = {}, const WideString& Company = {}, bool Retry = false)
    {
        // Excluded and Candidates belong to the fixture, so IDs that a test adds to Excluded stay
        // in force for its later searches.
        return FindContactIDByName(FConnection.get(), First, Spouse, Last, Company, Quiet, Retry, u"", City, u"",
                                   &Excluded, &Candidates);
    }

    static std::vector<Integer> IDs(const std::vector<TFindContactCandidate>& Candidates)
    {
        std::vector<Integer> ids;
        for (const TFindContactCandidate& candidate : Candidates)
            ids.push_back(candidate.ContactID);
        // The order in which the database returns rows is not part of the contract, so IDs are
        // compared sorted.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<TShownDialog> Shown;
    std::deque<TAnswer> Answers;
    TOrvIntegerList Excluded;
    TOrvIntegerList Candidates;
    TConfirmMatchDialog FPreviousDialog;
};

TEST_F(FindContactTest, QuietlyOnlyASingleCloseMatchIsTaken)
{
    AddPerson(10, u"Jonathan", u"", u"Miller", u"", u"Springfield");
    AddPerson(11, u"Jon", u"", u"Miller");
    AddPerson(12, u"John", u"", u"Smith", u"12 Oak Street");
    AddPerson(13, u"John", u"Mary", u"Smith", u"12 Oak Street");
    AddPerson(14, u"Mary", u"", u"Vandyke");
    AddPerson(15, u"Anne", u"", u"Baker");
    AddPerson(16, u"Anne", u"", u"Baker");

    // Both Millers are found by the condition, but "Jon" is too short to be close to "Jonathon",
    // which leaves 10 as the single match.
    EXPECT_EQ(Find(u"Jonathon", u"", u"Miller", true), 10);
    EXPECT_EQ(Find(u"Jonathon", u"", u"Miller", true, u"Springfield"), 10);
    // A city given but different excludes the contact.
    EXPECT_EQ(Find(u"Jonathon", u"", u"Miller", true, u"Shelbyville"), -1);
    // An inner blank finds the name written without it.
    EXPECT_EQ(Find(u"Mary", u"", u"Van Dyke", true), 14);
    // Two close matches are no answer.
    EXPECT_EQ(Find(u"Anne", u"", u"Baker", true), -1);
    // Without a spouse only 12 matches by names; with the street both do.
    EXPECT_EQ(Find(u"John", u"", u"Smith", true), 12);
    // Contact 12 matches by its names and 13 by its street, and two matches make a quiet search
    // give up.
    EXPECT_EQ(FindContactIDByName(FConnection.get(), u"John", u"", u"Smith", u"", true, false, u"12 Oak St", u"",
                                  u"", nullptr, nullptr),
              -1);
    // Searching with the couple's names swapped finds 13; contact 12 has no spouse and does not
    // match.
    EXPECT_EQ(Find(u"Mary", u"John", u"Smith", true), 13);
    // An excluded contact is never matched.
    Excluded.Add(13);
    EXPECT_EQ(Find(u"Mary", u"John", u"Smith", true), -1);
    // No name at all: no search.
    EXPECT_EQ(Find(u" ", u"", u"", true), -1);
    // Quiet searches must not open a dialog, not even when several rows match, and they report no
    // candidates.
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Candidates.Count(), 0);
}

TEST_F(FindContactTest, ACompanySearchFindsOnlyContactsWithoutPersonalNames)
{
    AddPerson(20, u"", u"", u"", u"", u"", u"", u"Acme");
    AddPerson(21, u"Ann", u"", u"Lee", u"", u"", u"", u"Acme");
    AddPerson(22, u"", u"", u"", u"", u"", u"", u"Acme Tools");
    // Case is ignored. Contact 21 is left out because it has a personal name, and "Acme Tools" is
    // found by the condition but is not a close match.
    EXPECT_EQ(Find(u"", u"", u"", true, u"", u"acme"), 20);

    Answers.push_back({mrNo});
    EXPECT_EQ(Find(u"", u"", u"", false, u"", u"Acme"), -1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(IDs(Shown[0].Candidates), (std::vector<Integer>{20, 22}));
    EXPECT_EQ(Shown[0].Searched, u"Acme");
    // Answering No turns down the rows just shown, and their IDs go into Candidates.
    EXPECT_EQ(Candidates.CommaText(), u"20, 22");
}

TEST_F(FindContactTest, TheDialogOffersEveryRowFoundAndAnswersTheChosenContact)
{
    AddPerson(30, u"John", u"Mary", u"Smith", u"12 Oak Street\r\nApt 4", u"Springfield", u"IL");
    AddPerson(31, u"Johnny", u"", u"Smithers", u"", u"", u"IL");
    AddPerson(32, u"Paul", u"", u"Smith");

    // Johnny Smithers is offered because his names begin like those searched for. Paul Smith
    // shares the family name only and is not offered in this first round.
    Answers.push_back({mrYes, 31});
    EXPECT_EQ(FindContactIDByName(FConnection.get(), u"John", u"", u"Smith", u"", false, false, u"12 Oak St",
                                  u"Springfield", u"IL", nullptr, &Candidates),
              31);
    ASSERT_EQ(Shown.size(), 1u);
    // The search is shown as an address: family name first, then the street, then city and state
    // on one line.
    EXPECT_EQ(Shown[0].Searched, u"Smith, John\r\n12 Oak St\r\nSpringfield, IL");
    ASSERT_EQ(IDs(Shown[0].Candidates), (std::vector<Integer>{30, 31}));
    for (const TFindContactCandidate& candidate : Shown[0].Candidates) {
        if (candidate.ContactID == 30) {
            EXPECT_EQ(candidate.FileAs, u"Smith, John and Mary");
            EXPECT_EQ(candidate.Address, u"12 Oak Street\r\nApt 4");
            EXPECT_EQ(candidate.CityState, u"Springfield, IL");
        } else {
            EXPECT_EQ(candidate.FileAs, u"Smithers, Johnny");
            EXPECT_EQ(candidate.CityState, u"IL");
        }
    }
    // Contact 30 was shown too, but after Yes the dialog's other rows do not count as turned down.
    EXPECT_EQ(Candidates.Count(), 0);

    // Cancel ends the caller's operation silently.
    Answers.push_back({mrCancel});
    EXPECT_THROW(Find(u"John", u"", u"Smith", false), EAbort);
}

TEST_F(FindContactTest, NoMatchThenTheRetryOffersTheRestOfTheFamilyInASecondDialog)
{
    AddPerson(40, u"John", u"", u"Smith");
    AddPerson(41, u"Johnny", u"", u"Smith");
    AddPerson(42, u"Paul", u"Mary", u"Smith");
    AddPerson(43, u"Peter", u"", u"Smith");
    AddPerson(44, u"John", u"", u"Jones");
    Excluded.Add(43);

    Answers.push_back({mrNo});
    Answers.push_back({mrNo});
    // The first dialog offers the Johns of the family. The retry drops the first name and offers
    // who is left: 42, without 40 and 41 already refused, 43 excluded and 44 of another family.
    EXPECT_EQ(Find(u"John", u"", u"Smith", false, u"", u"", true), -1);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(IDs(Shown[0].Candidates), (std::vector<Integer>{40, 41}));
    EXPECT_EQ(IDs(Shown[1].Candidates), (std::vector<Integer>{42}));
    Candidates.SetSorted(true);
    // The two dialogs' rejects are collected in one list, sorted here because the row order is not
    // fixed.
    EXPECT_EQ(Candidates.CommaText(), u"40, 41, 42");

    // The second dialog's choice is the answer; the first one's rejects are kept.
    Shown.clear();
    Answers.push_back({mrNo});
    Answers.push_back({mrYes, 42});
    EXPECT_EQ(Find(u"John", u"", u"Smith", false, u"", u"", true), 42);
    EXPECT_EQ(Shown.size(), 2u);
    // The earlier 42 is gone, so a search starts its list afresh instead of adding to the last
    // one. Only the first dialog's rows remain, since the second was answered with Yes.
    EXPECT_EQ(Candidates.CommaText(), u"40, 41");

    // Without the retry there is one dialog only.
    Shown.clear();
    Answers.push_back({mrNo});
    EXPECT_EQ(Find(u"John", u"", u"Smith", false), -1);
    EXPECT_EQ(Shown.size(), 1u);
}

TEST_F(FindContactTest, NamesWithQuotesAndPatternCharactersAreSearchedAsPlainText)
{
    AddPerson(50, u"Pat", u"", u"O'Br[ie]n");
    AddPerson(51, u"Pat", u"", u"O'Brien");
    AddPerson(52, u"Pat", u"", u"Smith");

    Answers.push_back({mrNo});
    // The five characters searched are "O'Br[", with the bracket escaped. Taken as a pattern, the
    // brackets would stand for a choice of letters instead of themselves.
    EXPECT_EQ(Find(u"Pat", u"", u"O'Br[ie]n", false), -1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(IDs(Shown[0].Candidates), (std::vector<Integer>{50}));
    EXPECT_EQ(Find(u"Pat", u"", u"O'Br[ie]n", true), 50);

    // Nothing is offered for names that would match anything or break out of
    // the text if they were not escaped.
    for (const char16_t* name : {u"%", u"*", u"_ith", u"[S]mith", u"x') OR ('a' = 'a", u"'; DELETE FROM Contact; --"})
        EXPECT_EQ(Find(u"Pat", u"", name, false), -1) << Utf16ToUtf8(name);
    // The loop opened no further dialog. Answers is empty by then, so one would also have failed
    // inside the hook.
    EXPECT_EQ(Shown.size(), 1u);
    Variant count;
    // Counting the rows shows that the name holding a DELETE statement was searched as text and
    // not run.
    GetSqlResult(FConnection.get(), u"SELECT COUNT(*) FROM Contact", count);
    EXPECT_GE(count.AsInteger(), 3);
}

} // namespace
