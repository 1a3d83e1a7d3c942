/*
 * Finds rows of the locale table by identifier or by POSIX name, and works out the user's and the
 * thread's locale. The user's locale comes from the LANG environment variable, with English
 * (United States) when it is unset or matches no row. Each thread caches that answer, and keeps a
 * locale of its own that starts as the user's until it is set.
 */
#include "Locales.h"

#include <cstdlib>
#include <string>

namespace {

constexpr LCID UserDefault = 0x0400;
constexpr LCID SystemDefault = 0x0800;

// The low ten bits hold the language and the next six the sublanguage: 0x0407 splits into 7 and 1.
Word PrimaryLanguage(LCID locale)
{
    return static_cast<Word>(locale & 0x3FF);
}

Word SubLanguage(LCID locale)
{
    return static_cast<Word>((locale >> 10) & 0x3F);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares an ASCII locale name ("de-DE") with a POSIX one ("de_DE"), ignoring case.
bool SameName(const char16_t* tableName, std::string_view posix)
{
    std::size_t i = 0;
    for (; tableName[i] != 0; ++i) {
        if (i >= posix.size())
            return false;
        char expected = static_cast<char>(tableName[i]);
        if (expected == '-')
            expected = '_';
        if (Lower(expected) != Lower(posix[i]))
            return false;
    }
    // The POSIX name must be used up as well, or a longer name would match a row that is only its
    // beginning.
    return i == posix.size();
}

// Compares only the part before the hyphen, and in full: "de" matches "de-DE", while "d" and "deu"
// do not.
bool SameLanguage(const char16_t* tableName, std::string_view language)
{
    std::size_t i = 0;
    for (; tableName[i] != 0 && tableName[i] != u'-'; ++i)
        if (i >= language.size() || Lower(static_cast<char>(tableName[i])) != Lower(language[i]))
            return false;
    return i == language.size();
}

thread_local LCID ThreadLocale = 0; // 0 until the thread asks: then the user's

} // namespace

const TLocaleData* FindLocale(LCID locale)
{
    Word language = static_cast<Word>(locale & 0xFFFF);
    // The two placeholder identifiers become the user's locale before the search. This cannot
    // recurse, since that locale is found by name and not through this function.
    if (language == UserDefault || language == SystemDefault)
        language = static_cast<Word>(GetUserDefaultLCID());
    const auto table = LocaleTable();
    for (const TLocaleData& data : table)
        if (data.Id == language)
            return &data;
    // Only an identifier without a sublanguage may take the first row of its language: 0x0007 can
    // find 0x0407, but an unlisted regional identifier gives null.
    if (SubLanguage(language) == 0)
        for (const TLocaleData& data : table)
            if (PrimaryLanguage(data.Id) == PrimaryLanguage(language))
                return &data;
    return nullptr;
}

LCID LocaleFromPosixName(std::string_view name)
{
    // Cuts off the encoding and modifier: "de_DE.UTF-8" is looked up as "de_DE".
    const auto end = name.find_first_of(".@");
    if (end != std::string_view::npos)
        name = name.substr(0, end);
    if (name.empty())
        return 0;
    const auto table = LocaleTable();
    for (const TLocaleData& data : table)
        if (SameName(data.Name, name))
            return data.Id;
    // A name with a territory has to match exactly; only a bare language falls back to its first
    // row.
    if (name.find('_') == std::string_view::npos)
        for (const TLocaleData& data : table)
            if (SameLanguage(data.Name, name))
                return data.Id;
    return 0;
}

LCID GetUserDefaultLCID()
{
    // Text comparisons ask for every pair of strings: the table is searched
    // again only when LANG changed since this thread last asked.
    thread_local std::string lastLang;
    thread_local bool lastSet = false;
    thread_local LCID lastLocale = EnglishUnitedStates;
    const char* lang = std::getenv("LANG");
    // lastSet tells an unset LANG from an empty one. The starting values already describe an unset
    // LANG, so that case needs no search.
    if (lastSet == (lang != nullptr) && (lang == nullptr || lastLang == lang))
        return lastLocale;
    const LCID locale = lang ? LocaleFromPosixName(lang) : 0;
    lastSet = lang != nullptr;
    lastLang = lang ? lang : "";
    lastLocale = locale != 0 ? locale : EnglishUnitedStates;
    return lastLocale;
}

LCID GetThreadLocale()
{
    // Once stored, the value stays for this thread, even if LANG changes later.
    if (ThreadLocale == 0)
        ThreadLocale = GetUserDefaultLCID();
    return ThreadLocale;
}

bool SetThreadLocale(LCID locale)
{
    const TLocaleData* data = FindLocale(locale);
    if (!data)
        return false;
    // A placeholder is stored as the identifier of the row it led to, so later changes of LANG do
    // not alter it; another identifier is stored as passed.
    ThreadLocale = locale == UserDefault || locale == SystemDefault ? data->Id : locale;
    return true;
}
