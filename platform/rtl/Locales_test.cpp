/*
 * Checks the shipped locale table, the lookups made over it and the format settings built from it.
 * The locale tests walk the records for completeness, then look them up by identifier, by the LANG
 * variable and through the thread's current locale. LANG and the thread locale outlive a single
 * test, so a test that changes one of them also undoes the change: TScopedLang does it for LANG, a
 * saved identifier for the thread.
 */
#include "Locales.h"

#include "FormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Sets LANG for one test and puts the old value back.
class TScopedLang {
public:
    explicit TScopedLang(const char* value)
    {
        // The text is copied at once, because the pointer from getenv may go stale when setenv or
        // unsetenv changes the variable.
        if (const char* old = std::getenv("LANG"))
            FOld = old;
        if (value)
            setenv("LANG", value, 1);
        else
            unsetenv("LANG");
    }
    ~TScopedLang()
    {
        if (FOld.empty())
            unsetenv("LANG");
        else
            setenv("LANG", FOld.c_str(), 1);
    }

private:
    std::string FOld;
};

} // namespace

TEST(Locales, EveryRecordIsComplete)
{
    std::set<LCID> ids;
    for (const TLocaleData& data : LocaleTable()) {
        SCOPED_TRACE(std::hex);
        EXPECT_TRUE(ids.insert(data.Id).second) << data.Id;
        // The null test comes first, so that a missing text is reported instead of read. The AM
        // and PM texts are not in the list, since a locale may have none, as German does below.
        for (const char16_t* text : {data.Name, data.AbbrevLanguageName, data.EnglishLanguageName, data.NativeLanguageName,
                                     data.EnglishCountryName, data.NativeCountryName, data.CurrencySymbol,
                                     data.ShortDateFormat, data.LongDateFormat, data.TimeFormat, data.DecimalSeparator})
            EXPECT_TRUE(text && text[0]) << data.Id;
        for (const char16_t* name : data.LongDayNames)
            EXPECT_TRUE(name && name[0]) << data.Id;
        for (const char16_t* name : data.ShortMonthNames)
            EXPECT_TRUE(name && name[0]) << data.Id;
        EXPECT_LE(data.PositiveCurrencyFormat, 3);
        EXPECT_LE(data.NegativeCurrencyFormat, 15);
        EXPECT_LE(data.FirstDayOfWeek, 6);
        EXPECT_GT(data.AnsiCodePage, 0);
    }
    // A lower bound, so that adding locales does not break the test.
    EXPECT_GE(ids.size(), 31u);
}

TEST(Locales, FindsByLanguageIdentifier)
{
    EXPECT_EQ(std::u16string(FindLocale(0x0407)->Name), u"de-DE");
    // 0x00010407 is sort order 1 above the language identifier 0x0407, which is sublanguage 1 (1
    // << 10) with primary language 7.
    EXPECT_EQ(FindLocale(0x00010407)->Id, 0x0407u) << "the sort order is not part of the choice";
    EXPECT_EQ(FindLocale(0x0007)->Id, 0x0407u) << "a neutral identifier takes the first of its language";
    // Holds as long as 0x0409 stands before 0x0809 in the table.
    EXPECT_EQ(FindLocale(0x0009)->Id, 0x0409u);
    EXPECT_EQ(FindLocale(0x0C07), nullptr) << "German (Austria) is not shipped";
}

TEST(Locales, UserLocaleComesFromLang)
{
    struct Case { const char* lang; LCID locale; };
    const Case cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"fr_FR", 0x040C}, {"pt_BR.utf8@euro", 0x0416}, {"ja_JP.eucJP", 0x0411},
        {"en_GB", 0x0809},       {"es", 0x0C0A},    {"C", 0x0409},             {"POSIX", 0x0409},
        {"xx_YY", 0x0409},       {"", 0x0409},      {nullptr, 0x0409},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so LANG is put back before the next case. The lookup has
        // to read LANG afresh on each call for these cases to pass.
        TScopedLang lang(c.lang);
        EXPECT_EQ(GetUserDefaultLCID(), c.locale) << (c.lang ? c.lang : "(unset)");
    }
    TScopedLang lang("sv_SE.UTF-8");
    EXPECT_EQ(FindLocale(0x0400)->Id, 0x041Du);
}

TEST(Locales, ThreadLocaleIsPerThreadAndRefusesUnknownLocales)
{
    // The thread lives on after the test, so its locale is kept here and set again at the end.
    const LCID before = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(0x0407));
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
    EXPECT_FALSE(SetThreadLocale(0x0C07));
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
    ASSERT_TRUE(SetThreadLocale(before));
}

TEST(FormatSettings, ReadsTheLocaleTable)
{
    TFormatSettings us;
    GetLocaleFormatSettings(0x0409, us);
    EXPECT_EQ(us.CurrencyString, u"$");
    EXPECT_EQ(us.CurrencyFormat, 0);
    EXPECT_EQ(us.NegCurrFormat, 0);
    EXPECT_EQ(us.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(us.ShortTimeFormat, u"h:mm AMPM");
    EXPECT_EQ(us.LongTimeFormat, u"h:mm:ss AMPM");
    EXPECT_EQ(us.LongDayNames[0], u"Sunday");
    EXPECT_EQ(us.ShortMonthNames[11], u"Dec");

    TFormatSettings de;
    GetLocaleFormatSettings(0x0407, de);
    EXPECT_EQ(de.CurrencyString, u"€");
    // Format 3 puts the symbol after the number with a space between: "1 €".
    EXPECT_EQ(de.CurrencyFormat, 3);
    EXPECT_EQ(de.NegCurrFormat, 8);
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    EXPECT_EQ(de.DateSeparator, u'.');
    EXPECT_EQ(de.ListSeparator, u';');
    EXPECT_EQ(de.LongTimeFormat, u"hh:mm:ss");
    EXPECT_EQ(de.TimeAMString, u"");

    TFormatSettings tw;
    GetLocaleFormatSettings(0x0404, tw);
    EXPECT_EQ(tw.LongTimeFormat, u"AMPM hh:mm:ss") << "the marker stands before the time";

    // There is no record for 0x0C07, so the settings are filled from English (United States)
    // instead of being left empty.
    TFormatSettings unknown;
    GetLocaleFormatSettings(0x0C07, unknown);
    EXPECT_EQ(unknown.ShortDateFormat, u"M/d/yyyy");
}
