/*
 * Turns a row of the locale table into the format settings that the formatter reads. The global
 * settings object is filled from the user's locale during static initialization, and the same
 * routine fills a caller's structure for another locale. Texts and numbers are copied across,
 * while the two time pictures are rebuilt from the clock style found in the row's own picture. The
 * change stamp is separate: it is an atomic value that is only stored and handed back here.
 */
#include "FormatSettings.h"

#include "Locales.h"

#include <atomic>

namespace {

std::atomic<Cardinal> Stamp{0};

// Keeps only the first character of a longer text; a null or empty text gives the fallback.
WideChar FirstChar(const char16_t* text, WideChar fallback)
{
    return text && text[0] ? text[0] : fallback;
}

struct TClockStyle {
    bool TwelveHour = false;
    bool MarkerFirst = false;
    bool PaddedHour = false;
};

// Reads the clock of a locale time picture such as "h:mm:ss tt" or "tt hh:mm:ss".
TClockStyle ClockStyle(const char16_t* picture)
{
    TClockStyle style;
    bool hourSeen = false;
    bool inQuote = false;
    for (const char16_t* p = picture; *p; ++p) {
        // Quoted literal text is skipped, since an "h" or "t" inside it says nothing about the
        // clock.
        if (*p == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if ((*p == u'h' || *p == u'H') && !hourSeen) {
            hourSeen = true;
            style.TwelveHour = *p == u'h';
            style.PaddedHour = p[1] == *p;
        } else if (*p == u't' && !hourSeen) {
            // A marker counts only before the first hour letter: "tt hh:mm:ss" sets this, "h:mm:ss
            // tt" does not.
            style.MarkerFirst = true;
        }
    }
    return style;
}

} // namespace

TFormatSettings FormatSettings = [] {
    TFormatSettings settings;
    GetLocaleFormatSettings(GetUserDefaultLCID(), settings);
    return settings;
}();

void GetLocaleFormatSettings(LCID locale, TFormatSettings& settings)
{
    const TLocaleData* data = FindLocale(locale);
    // The fallback row must be in the table, because data is dereferenced below without another
    // check.
    if (!data)
        data = FindLocale(EnglishUnitedStates);
    settings.CurrencyString = data->CurrencySymbol;
    settings.CurrencyFormat = static_cast<Byte>(data->PositiveCurrencyFormat);
    settings.NegCurrFormat = static_cast<Byte>(data->NegativeCurrencyFormat);
    settings.CurrencyDecimals = static_cast<Byte>(data->CurrencyDigits);
    settings.ThousandSeparator = FirstChar(data->ThousandSeparator, u',');
    settings.DecimalSeparator = FirstChar(data->DecimalSeparator, u'.');
    settings.DateSeparator = FirstChar(data->DateSeparator, u'/');
    settings.TimeSeparator = FirstChar(data->TimeSeparator, u':');
    settings.ListSeparator = FirstChar(data->ListSeparator, u',');
    settings.ShortDateFormat = data->ShortDateFormat;
    settings.LongDateFormat = data->LongDateFormat;
    settings.TimeAMString = data->AMDesignator;
    settings.TimePMString = data->PMDesignator;

    const TClockStyle clock = ClockStyle(data->TimeFormat);
    const WideString hour = clock.PaddedHour ? u"hh" : u"h";
    // At most one of prefix and suffix is filled; a 24-hour clock gets neither, even if its
    // picture has a marker.
    const WideString prefix = clock.TwelveHour && clock.MarkerFirst ? u"AMPM " : u"";
    const WideString suffix = clock.TwelveHour && !clock.MarkerFirst ? u" AMPM" : u"";
    settings.ShortTimeFormat = prefix + hour + u":mm" + suffix;
    settings.LongTimeFormat = prefix + hour + u":mm:ss" + suffix;

    for (int i = 0; i < 12; ++i) {
        settings.ShortMonthNames[i] = data->ShortMonthNames[i];
        settings.LongMonthNames[i] = data->LongMonthNames[i];
    }
    for (int i = 0; i < 7; ++i) {
        settings.ShortDayNames[i] = data->ShortDayNames[i];
        settings.LongDayNames[i] = data->LongDayNames[i];
    }
    settings.TwoDigitYearCenturyWindow = 50;
}

Cardinal SettingsChangeStamp()
{
    return Stamp.load();
}

void SetSettingsChangeStamp(Cardinal stamp)
{
    Stamp.store(stamp);
}
