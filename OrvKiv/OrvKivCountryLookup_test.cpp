/*
 * Checks the country lookups against the shipped list, which the fixture opens afresh for each
 * test. A scripted dialog takes the place of the pick window and records what it was shown, so a
 * test can tell a lookup that answered by itself from one that had to ask. LookupCountryID keeps
 * answers for the whole run, so the tests that ask use different texts.
 */
#include "OrvKivCountryLookup.h"

#include "OrvClasses.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVRegistry.h"
#include "ScopedEnv.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class CountryLookups : public testing::Test {
protected:
    CountryLookups() { Countries.OpenFromResource(); }
    // The installed dialog is process-wide and captures this fixture, so it must not stay
    // installed after the fixture is gone.
    ~CountryLookups() override { SetCountryPickDialog(nullptr); }

    // Installs a dialog that answers the item named Answer (Cancel when
    // empty) and counts how often it is shown.
    void AnswerWith(const WideString& Answer)
    {
        // Answer is captured by copy because the dialog runs after AnswerWith has returned.
        SetCountryPickDialog([this, Answer](const WideString& Caption, const WideString& Prompt, TOrvStrings* Items,
                                            int ItemIndex) {
            ++Shown;
            LastCaption = Caption;
            LastPrompt = Prompt;
            LastPreselected = Items->Get(ItemIndex);
            return Answer.empty() ? -1 : Items->IndexOf(Answer);
        });
    }

    TKivCountryUpdateTable Countries{nullptr};
    int Shown = 0;
    WideString LastCaption, LastPrompt, LastPreselected;
};

} // namespace

TEST_F(CountryLookups, NamesCodesAndLocales)
{
    EXPECT_EQ(GetCountryName(&Countries, 840), u"United States of America");
    EXPECT_THROW(GetCountryName(&Countries, 1), EOrvInternalError);
    EXPECT_EQ(LookupCountryIDByCode(&Countries, u"usa"), 840);
    // US is a two-letter code, and this lookup compares only the three-letter Code.
    EXPECT_EQ(LookupCountryIDByCode(&Countries, u"US"), 0);

    // 0x0407 is German (Germany), country 276; 0x0416 is Portuguese (Brazil), country 76.
    EXPECT_EQ(GetCountryIDFromWindowsLocale(&Countries, 0x0407), 276);
    EXPECT_EQ(GetCountryIDFromWindowsLocale(&Countries, 0x0416), 76);
    // A locale without a country counts as the United States.
    EXPECT_EQ(GetCountryIDFromWindowsLocale(&Countries, 0x7777), 840);
    // A country the list lacks gives the United States too.
    LocateCountryInfo(&Countries, 276);
    Countries.Delete();
    EXPECT_EQ(GetCountryIDFromWindowsLocale(&Countries, 0x0407), 840);
}

TEST_F(CountryLookups, TheApplicationsCountryComesFromTheRegistryElseTheLocale)
{
    TTempRegistry registry;
    // Fixes the fallback locale to Germany, so the expected 276 does not depend on the machine.
    TScopedEnv lang("LANG", "de_DE.UTF-8");
    const WideString key = u"Software\\Orv\\OrvZel";
    EXPECT_EQ(GetApplicationCountryID(key), 276);
    {
        TOrvRegistryQV settings;
        ASSERT_TRUE(settings.OpenKey(key, true));
        settings.WriteInteger(u"CountryID", 124);
    }
    EXPECT_EQ(GetApplicationCountryID(key), 124);
    {
        TOrvRegistryQV settings;
        ASSERT_TRUE(settings.OpenKey(key, true));
        // A stored 0 counts as no value, so the locale decides again.
        settings.WriteInteger(u"CountryID", 0);
    }
    EXPECT_EQ(GetApplicationCountryID(key), 276);
}

TEST_F(CountryLookups, TheCountryListHoldsNamesAndAlternativeNames)
{
    TOrvStringList strings;
    strings.Add(u"stale");
    PopulateCountryStrings(&Countries, &strings);
    // 239 descriptions plus 16 alternative names; the stale item must be gone.
    EXPECT_EQ(strings.GetCount(), 239 + 16);
    const int usa = strings.IndexOf(u"USA (United States)");
    ASSERT_GE(usa, 0);
    EXPECT_EQ(CountryIDOfItem(&strings, usa), 840);
    EXPECT_EQ(CountryIDOfItem(&strings, strings.IndexOf(u"United States of America")), 840);
}

TEST(FindClosestIndex, PreselectsTheBestItemOfASortedList)
{
    TOrvStringList strings;
    for (const char16_t* item : {u"Canada", u"Germany", u"United Kingdom", u"United States of America"})
        strings.Add(item);
    struct TCase {
        WideString Text;
        int Expected;
    };
    // "united" begins items 2 and 3, and the scan from the end meets 3 first. "France" matches
    // nothing: going down, Canada (0) is the first item that does not sort after it, so the answer
    // is 0 + 1 = 1. "Zimbabwe" stops at item 3 already, and 3 + 1 is held to the last item.
    for (const TCase& c : {TCase{u"Ger", 1}, TCase{u"united", 3}, TCase{u"The Germany Republic", 1},
                           TCase{u"France", 1}, TCase{u"Zimbabwe", 3}, TCase{u"Aaa", 0}, TCase{u"", 0}})
        EXPECT_EQ(FindClosestIndex(&strings, c.Text), c.Expected) << Utf16ToUtf8(c.Text);
    TOrvStringList empty;
    EXPECT_EQ(FindClosestIndex(&empty, u"x"), 0);
}

TEST_F(CountryLookups, ATypedTextIsFoundByNameOrCodeElseAskedOncePerRun)
{
    AnswerWith(u"Canada");
    EXPECT_EQ(LookupCountryID(&Countries, u"", 826), 826);
    EXPECT_EQ(LookupCountryID(&Countries, u"germany", 826), 276);
    EXPECT_EQ(LookupCountryID(&Countries, u"deu", 826), 276);
    EXPECT_EQ(Shown, 0);

    EXPECT_EQ(LookupCountryID(&Countries, u"Kanada-Nord", 826), 124);
    // The answer is remembered without regard to letter case, so the dialog is not shown a second
    // time.
    EXPECT_EQ(LookupCountryID(&Countries, u"kanada-nord", 826), 124);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(LastCaption, u"Find Kanada-Nord");
    EXPECT_EQ(LastPrompt, u"Find Kanada-Nord in the list.");
    // No item matches the text, so the preselected one is the first that sorts after it: "Kan"
    // comes before "Kaz".
    EXPECT_EQ(Utf16ToUtf8(LastPreselected), "Kazakhstan");
}

TEST_F(CountryLookups, CancellingThePickIsTheSilentAbortAndRemembersNothing)
{
    AnswerWith(u"");
    EXPECT_THROW(LookupCountryID(&Countries, u"Lemuria", 840), EAbort);
    AnswerWith(u"Canada");
    // The cancelled text is asked again, and Shown reaches 2; neither the cancel nor the default
    // 840 was kept as an answer.
    EXPECT_EQ(LookupCountryID(&Countries, u"Lemuria", 840), 124);
    EXPECT_EQ(Shown, 2);
}
