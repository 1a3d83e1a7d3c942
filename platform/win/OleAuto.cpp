/*
 * Converts text to dates and currency amounts by a locale's rules. The two exported functions look
 * up the locale, check their pointers and run a reader made for that one call; the caller's result
 * is written only on S_OK. TDateReader splits the text into tokens, sorts them into time and date
 * parts and encodes each part. TAmountReader moves a cursor through the text, collects digits and
 * a power of ten, and scales them in whole numbers. Both gather state in their fields, so a reader
 * serves for a single Read.
 */
#include "OleAuto.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Locales.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Numbers in date text have at most this many digits; more is an overflow.
constexpr int MaxDateNumberDigits = 9;

// Folds one UTF-16 unit to one unit, so a match has the same length in the text and in the word. A
// result beyond 16 bits is dropped in favour of the unit itself.
WideChar Fold(WideChar c)
{
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    return folded <= 0xFFFF ? static_cast<WideChar>(folded) : c;
}

// The length of `word` when the text at `at` begins with it, ignoring case; else 0.
std::size_t MatchAt(WideStringView text, std::size_t at, WideStringView word)
{
    // Needs at <= text.size(), or the unsigned subtraction wraps around. An empty word gives 0, so
    // an empty locale string never matches.
    if (word.empty() || text.size() - at < word.size())
        return 0;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Fold(text[at + i]) != Fold(word[i]))
            return 0;
    return word.size();
}

bool IsSpace(WideChar c)
{
    // The last two are the no-break space and the narrow no-break space, which locale data often
    // uses next to numbers.
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F';
}

bool IsDigit(WideChar c)
{
    return c >= u'0' && c <= u'9';
}

WideString Trimmed(WideStringView text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return WideString(text.substr(first, last - first));
}

// ---- dates -----------------------------------------------------------------

struct TDateToken {
    enum Kind { Number, Month, Marker, DateSeparator, TimeSeparator } Type;
    Int64 Value = 0; // the number, the month (1-12), or 1 for PM
    // Leading zeros count too, which tells the year "0150" from the two-digit "50".
    int Digits = 0;
};

class TDateReader {
public:
    TDateReader(const TLocaleData& locale, WideStringView text) : FLocale(locale), FText(text) {}

    // Both parts are encoded before the flags choose between them, so an invalid date fails even
    // when only the time is wanted. With VAR_TIMEVALUEONLY, text that holds only a date gives 0.
    HRESULT Read(DWORD flags, TDateTime& result)
    {
        if (HRESULT failure = Tokenize(); failure != S_OK)
            return failure;
        if (HRESULT failure = Assign(); failure != S_OK)
            return failure;
        // Blank text, a lone date separator or a day name alone ends here.
        if (!FHasDate && !FHasTime)
            return DISP_E_TYPEMISMATCH;
        TDateTime day = 0;
        if (FHasDate) {
            if (HRESULT failure = EncodeDay(day); failure != S_OK)
                return failure;
        }
        TDateTime time = 0;
        if (FHasTime && !EncodeTimeOfDay(time))
            return DISP_E_TYPEMISMATCH;
        // In the combined value the fraction counts as a magnitude: day -2 at 06:00 is -2 - 0.25 =
        // -2.25.
        if (flags & VAR_TIMEVALUEONLY)
            result = time;
        else if (flags & VAR_DATEVALUEONLY)
            result = day;
        else // before 30 December 1899 the time still counts forwards from midnight
            result = day >= 0 ? day + time : day - time;
        return S_OK;
    }

private:
    // The reader holds a reference to the locale and a view of the text, so both must outlive it.
    const TLocaleData& FLocale;
    WideStringView FText;
    std::vector<TDateToken> FTokens;
    std::vector<TDateToken> FDateNumbers;
    std::optional<int> FMonthName;
    // Without a value no marker was read and the hour is on the 24-hour clock.
    std::optional<bool> FPm;
    bool FHasDate = false;
    bool FHasTime = false;
    Int64 FHour = 0, FMinute = 0, FSecond = 0;

    // Literal words of the locale's date pictures ("de", "г.", "年") that may stand in a date.
    std::vector<WideString> PictureLiterals() const
    {
        std::vector<WideString> words;
        for (const char16_t* picture : {FLocale.ShortDateFormat, FLocale.LongDateFormat}) {
            const WideStringView text = picture;
            // Takes the text between each pair of quotes: "d 'de' MMMM" gives "de". A doubled
            // quote encloses nothing and is passed over, and a quote without a partner ends the
            // search.
            for (std::size_t open = text.find(u'\''); open != WideStringView::npos;) {
                const std::size_t close = text.find(u'\'', open + 1);
                if (close == WideStringView::npos)
                    break;
                const WideString word = Trimmed(text.substr(open + 1, close - open - 1));
                if (!word.empty())
                    words.push_back(word);
                open = text.find(u'\'', close + 1);
            }
        }
        return words;
    }

    // Tries spaces, digits, names and then separators at each position. Names come before
    // separators so that a word containing a dot, such as "г.", is taken whole; text that fits
    // none of these fails the read.
    HRESULT Tokenize()
    {
        const std::vector<WideString> literals = PictureLiterals();
        std::size_t i = 0;
        while (i < FText.size()) {
            const WideChar c = FText[i];
            if (IsSpace(c)) {
                ++i;
                continue;
            }
            if (IsDigit(c)) {
                TDateToken token{TDateToken::Number};
                for (; i < FText.size() && IsDigit(FText[i]); ++i) {
                    // The limit also keeps Value far below what Int64 can hold.
                    if (++token.Digits > MaxDateNumberDigits)
                        return DISP_E_OVERFLOW;
                    token.Value = token.Value * 10 + (FText[i] - u'0');
                }
                FTokens.push_back(token);
                continue;
            }
            // The longest name or marker that stands here.
            std::size_t best = 0;
            // Stays empty for a word that is recognised but skipped, such as a day name or a
            // picture literal.
            std::optional<TDateToken> named;
            // Only a longer match replaces the best one, so on a tie the earlier candidate stays.
            // A short form shared by a month and a day, as Spanish "mar" is, reads as the month.
            auto consider = [&](WideStringView word, std::optional<TDateToken> token) {
                const std::size_t length = MatchAt(FText, i, word);
                if (length > best) {
                    best = length;
                    named = token;
                }
            };
            for (int m = 0; m < 12; ++m) {
                consider(FLocale.LongMonthNames[m], TDateToken{TDateToken::Month, m + 1});
                consider(FLocale.ShortMonthNames[m], TDateToken{TDateToken::Month, m + 1});
            }
            for (int d = 0; d < 7; ++d) { // day names add nothing to the date
                consider(FLocale.LongDayNames[d], std::nullopt);
                consider(FLocale.ShortDayNames[d], std::nullopt);
            }
            for (const WideString& word : literals)
                consider(word, std::nullopt);
            consider(FLocale.AMDesignator, TDateToken{TDateToken::Marker, 0});
            consider(FLocale.PMDesignator, TDateToken{TDateToken::Marker, 1});
            // The English markers are accepted beside the locale's own designators.
            consider(u"AM", TDateToken{TDateToken::Marker, 0});
            consider(u"PM", TDateToken{TDateToken::Marker, 1});
            if (best > 0) {
                // A name must end where a word ends.
                if (i + best < FText.size() && u_isalpha(FText[i + best]) && u_isalpha(FText[i + best - 1]))
                    return DISP_E_TYPEMISMATCH;
                if (named)
                    FTokens.push_back(*named);
                i += best;
                continue;
            }
            // The time separator is tested first, so in a locale that writes times with a dot, a
            // dot between numbers makes a time and not a date.
            if (c == u':' || c == FLocale.TimeSeparator[0])
                FTokens.push_back({TDateToken::TimeSeparator});
            else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == FLocale.DateSeparator[0])
                FTokens.push_back({TDateToken::DateSeparator});
            else
                return DISP_E_TYPEMISMATCH;
            ++i;
        }
        return S_OK;
    }

    bool IsKind(std::size_t i, TDateToken::Kind kind) const
    {
        // False past the end, so Assign can look ahead without checking bounds.
        return i < FTokens.size() && FTokens[i].Type == kind;
    }

    // Sorts the tokens into the time of day, the month name and the date's numbers.
    HRESULT Assign()
    {
        // Looks ahead from each number to see what it belongs to. "3:05 PM 7/4" gives hour 3,
        // minute 5, the PM marker and the date numbers 7 and 4.
        for (std::size_t i = 0; i < FTokens.size();) {
            const TDateToken& token = FTokens[i];
            switch (token.Type) {
            case TDateToken::Number:
                if (IsKind(i + 1, TDateToken::TimeSeparator) && IsKind(i + 2, TDateToken::Number)) {
                    if (FHasTime)
                        return DISP_E_TYPEMISMATCH;
                    FHasTime = true;
                    FHour = token.Value;
                    FMinute = FTokens[i + 2].Value;
                    i += 3;
                    if (IsKind(i, TDateToken::TimeSeparator) && IsKind(i + 1, TDateToken::Number)) {
                        FSecond = FTokens[i + 1].Value;
                        i += 2;
                    }
                } else if (IsKind(i + 1, TDateToken::Marker) && !FHasTime) {
                    // An hour without minutes, as in "3 PM". Only the number is consumed; the next
                    // round records the marker in FPm.
                    FHasTime = true;
                    FHour = token.Value;
                    ++i;
                } else {
                    FDateNumbers.push_back(token);
                    ++i;
                }
                break;
            case TDateToken::Month:
                if (FMonthName)
                    return DISP_E_TYPEMISMATCH;
                FMonthName = static_cast<int>(token.Value);
                ++i;
                break;
            case TDateToken::Marker:
                if (FPm)
                    return DISP_E_TYPEMISMATCH;
                FPm = token.Value == 1;
                ++i;
                break;
            case TDateToken::TimeSeparator:
                // A separator between two numbers was consumed with them above, so one met here
                // stands in the wrong place.
                return DISP_E_TYPEMISMATCH;
            case TDateToken::DateSeparator:
                // Date separators only keep numbers apart; which one was used plays no part later.
                ++i;
                break;
            }
        }
        // A marker needs an hour to apply to.
        if (FPm && !FHasTime)
            return DISP_E_TYPEMISMATCH;
        FHasDate = FMonthName || !FDateNumbers.empty();
        return S_OK;
    }

    int Order() const
    {
        // The first of these letters in the short picture decides: "dd.MM.yyyy" gives 1. A picture
        // with none of them counts as month first.
        for (const char16_t* p = FLocale.ShortDateFormat; *p; ++p) {
            if (*p == u'M')
                return 0; // month-day-year
            if (*p == u'd')
                return 1; // day-month-year
            if (*p == u'y')
                return 2; // year-month-day
        }
        return 0;
    }

    // Three or more digits, or a value too large for a day, can only be a year.
    static bool LooksLikeYear(const TDateToken& token) { return token.Digits > 2 || token.Value > 31; }

    HRESULT Year(const TDateToken& token, Int64& year) const
    {
        year = token.Value;
        if (token.Digits <= 2) {
            const int limit = FLocale.TwoDigitYearMax;
            // Puts a two-digit year into the hundred years that end at the limit. With a limit of
            // 2049, 30 becomes 2030, while 75 becomes 2075, lies beyond the limit and drops to
            // 1975.
            year += limit / 100 * 100;
            if (year > limit)
                year -= 100;
        }
        return year >= 100 && year <= 9999 ? S_OK : DISP_E_OVERFLOW;
    }

    static bool ValidDay(Int64 year, Int64 month, Int64 day)
    {
        // The month is checked before DaysInAMonth is asked, and Year has already limited the
        // year, so the casts to Word lose nothing.
        return month >= 1 && month <= 12 && day >= 1 &&
               day <= DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
    }

    // Decides which number is the year, the month and the day, then checks the result against the
    // calendar. A missing year is the current one and a missing day the first: "March 2024" is 1
    // March 2024.
    HRESULT EncodeDay(TDateTime& day) const
    {
        Word currentYear, currentMonth, currentDay;
        DecodeDate(Date(), currentYear, currentMonth, currentDay);
        // Marked as four digits, so Year takes it as it stands and adds no century.
        const TDateToken thisYear{TDateToken::Number, currentYear, 4};
        const int order = Order();
        const auto& n = FDateNumbers;
        TDateToken yearToken = thisYear;
        Int64 month = 0;
        Int64 dayOfMonth = 1;
        // Alternatives to try when the locale's order gives no valid date.
        bool swappable = false;
        if (FMonthName) {
            month = *FMonthName;
            if (n.size() == 1) {
                if (LooksLikeYear(n[0]))
                    yearToken = n[0];
                else
                    dayOfMonth = n[0].Value;
            } else if (n.size() == 2) {
                // The locale's order counts only when neither number stands out as a year. "5
                // March 24" has the year 24 unless the locale puts the year first, where it is 5.
                const bool yearFirst = LooksLikeYear(n[0]) || (!LooksLikeYear(n[1]) && order == 2);
                yearToken = yearFirst ? n[0] : n[1];
                dayOfMonth = yearFirst ? n[1].Value : n[0].Value;
            } else {
                // A month name alone, or with three or more numbers, is no date.
                return DISP_E_TYPEMISMATCH;
            }
        } else if (n.size() == 3) {
            // A first number of three or more digits is the year in each locale, so "2024-03-05"
            // is 5 March even where the month comes first. The order is then settled and no swap
            // is tried.
            if (n[0].Digits > 2 || order == 2) {
                yearToken = n[0];
                month = n[1].Value;
                dayOfMonth = n[2].Value;
            } else {
                yearToken = n[2];
                month = order == 0 ? n[0].Value : n[1].Value;
                dayOfMonth = order == 0 ? n[1].Value : n[0].Value;
                swappable = true;
            }
        } else if (n.size() == 2) {
            // A year and one other number name a month: "3/2024" is 1 March 2024.
            if (LooksLikeYear(n[0]) || LooksLikeYear(n[1])) {
                const bool yearFirst = LooksLikeYear(n[0]);
                yearToken = yearFirst ? n[0] : n[1];
                month = yearFirst ? n[1].Value : n[0].Value;
            } else {
                // Without a year the locale's order separates day and month: "5/3" is 5 March
                // where the day comes first, otherwise 3 May.
                month = order == 1 ? n[1].Value : n[0].Value;
                dayOfMonth = order == 1 ? n[0].Value : n[1].Value;
                swappable = true;
            }
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        Int64 year = 0;
        if (HRESULT failure = Year(yearToken, year); failure != S_OK)
            return failure;
        if (!ValidDay(year, month, dayOfMonth)) {
            // Tries day and month the other way round. "25/12/2024" in a month-first locale has no
            // month 25, but 25 December is valid.
            if (!swappable || !ValidDay(year, dayOfMonth, month))
                return DISP_E_TYPEMISMATCH;
            std::swap(month, dayOfMonth);
        }
        day = EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(dayOfMonth));
        return S_OK;
    }

    bool EncodeTimeOfDay(TDateTime& time) const
    {
        Int64 hour = FHour;
        if (FPm) {
            if (hour > 12)
                return false;
            // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12
            // and 3 PM is 15.
            hour = hour % 12 + (*FPm ? 12 : 0);
        }
        // Upper bounds are enough, since the values come from digits alone and cannot be negative.
        if (hour > 23 || FMinute > 59 || FSecond > 59)
            return false;
        time = EncodeTime(static_cast<Word>(hour), static_cast<Word>(FMinute), static_cast<Word>(FSecond), 0);
        return true;
    }
};

// ---- currency ----------------------------------------------------------------

class TAmountReader {
public:
    TAmountReader(const TLocaleData& locale, WideStringView text) : FLocale(locale), FText(Trimmed(text)) {}

    // Symbol, sign and parentheses may stand before or after the number, so Affixes runs on both
    // sides of it. Text left over at the end, or a parenthesis still open, fails the read.
    HRESULT Read(Currency& result)
    {
        Affixes();
        if (!Digits() || !Exponent())
            return DISP_E_TYPEMISMATCH;
        Affixes();
        if (FPos != FText.size() || FOpenParenthesis)
            return DISP_E_TYPEMISMATCH;
        return Scale(result);
    }

private:
    const TLocaleData& FLocale;
    WideString FText;
    std::size_t FPos = 0;
    // These flags last across both calls of Affixes, so symbol and sign count once for the whole
    // text: the second symbol of "$5$" stays unread and fails the read.
    bool FSymbolSeen = false;
    bool FSignSeen = false;
    bool FNumberSeen = false;
    bool FNegative = false;
    bool FOpenParenthesis = false;
    std::string FDigits;     // every digit read, integer and fraction
    // "1,234.5" is held as the digits "12345" and the shift -1.
    Int64 FDecimalShift = 0; // value = FDigits x 10^FDecimalShift

    void SkipSpaces()
    {
        while (FPos < FText.size() && IsSpace(FText[FPos]))
            ++FPos;
    }

    bool At(const char16_t* text) const { return MatchAt(FText, FPos, text) > 0; }

    // The symbol, sign and parentheses around the number.
    void Affixes()
    {
        for (;;) {
            SkipSpaces();
            if (FPos == FText.size())
                return;
            const WideChar c = FText[FPos];
            // An empty currency symbol cannot match here, so each round of the loop either moves
            // the cursor or ends.
            if (!FSymbolSeen && At(FLocale.CurrencySymbol)) {
                FSymbolSeen = true;
                FPos += MatchAt(FText, FPos, FLocale.CurrencySymbol);
            } else if (!FSignSeen && (c == u'-' || c == u'+')) {
                FSignSeen = true;
                FNegative = c == u'-';
                ++FPos;
            } else if (!FSignSeen && !FNumberSeen && c == u'(') {
                // An opening parenthesis means a negative amount and uses up the sign: "(5)" is
                // -5, while "-(5)" is refused.
                FSignSeen = FOpenParenthesis = FNegative = true;
                ++FPos;
            } else if (FOpenParenthesis && FNumberSeen && c == u')') {
                FOpenParenthesis = false;
                ++FPos;
            } else {
                return;
            }
        }
    }

    bool IsDecimalSeparator() const
    {
        // A locale may write plain numbers and amounts with different separators; both are
        // accepted.
        return At(FLocale.DecimalSeparator) || At(FLocale.MonetaryDecimalSeparator);
    }

    bool IsThousandSeparator() const
    {
        return At(FLocale.ThousandSeparator) || At(FLocale.MonetaryThousandSeparator);
    }

    // Thousand separators are skipped only after a digit, and a character that serves as both
    // separators counts as the decimal one. Group sizes are not checked. Digits on either side of
    // the decimal separator are enough, so ".5" and "5." are numbers and "." is not.
    bool Digits()
    {
        bool any = false;
        while (FPos < FText.size()) {
            if (IsDigit(FText[FPos])) {
                FDigits.push_back(static_cast<char>(FText[FPos++]));
                any = true;
            } else if (any && !IsDecimalSeparator() && IsThousandSeparator()) {
                ++FPos;
            } else {
                break;
            }
        }
        if (FPos < FText.size() && IsDecimalSeparator()) {
            ++FPos;
            for (; FPos < FText.size() && IsDigit(FText[FPos]); ++FPos, any = true) {
                FDigits.push_back(static_cast<char>(FText[FPos]));
                // Each fraction digit joins FDigits as if it were whole, and the lower power makes
                // up for it.
                --FDecimalShift;
            }
        }
        FNumberSeen = any;
        return any;
    }

    bool Exponent()
    {
        // Having no exponent is a success; an "e" without digits after it is not.
        if (FPos == FText.size() || (FText[FPos] != u'e' && FText[FPos] != u'E'))
            return true;
        ++FPos;
        bool negative = false;
        if (FPos < FText.size() && (FText[FPos] == u'+' || FText[FPos] == u'-'))
            negative = FText[FPos++] == u'-';
        Int64 exponent = 0;
        bool any = false;
        // The cap keeps a long run of exponent digits from overflowing Int64.
        for (; FPos < FText.size() && IsDigit(FText[FPos]); ++FPos, any = true)
            exponent = std::min<Int64>(exponent * 10 + (FText[FPos] - u'0'), 100000);
        FDecimalShift += negative ? -exponent : exponent;
        return any;
    }

    // FDigits x 10^(FDecimalShift + 4), rounded to a whole number, halves to even.
    HRESULT Scale(Currency& result) const
    {
        std::string digits = FDigits;
        // Leading zeros go first, because the size checks below count significant digits. For text
        // of zeros only the search gives npos, which min turns into the full length.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        // Zero is settled before the exponent is looked at, so "0e99" is zero and not an overflow.
        if (digits.empty()) {
            result = Currency();
            return S_OK;
        }
        // A Currency counts ten-thousandths, hence the 4. "12.5" has the digits "125" and the
        // shift -1 + 4 = 3, which gives 125000.
        const Int64 shift = FDecimalShift + 4;
        std::string whole;
        bool up = false;
        if (shift >= 0) {
            // The largest Int64 has 19 digits. Testing before the zeros are added also keeps a
            // large exponent from building a huge string.
            if (static_cast<Int64>(digits.size()) + shift > 19)
                return DISP_E_OVERFLOW;
            whole = digits + std::string(static_cast<std::size_t>(shift), '0');
        } else {
            // The number of digits that stay: "1.23456" has six digits and the shift -1, so
            // "12345" stays, "6" is dropped and the amount rounds up to 1.2346.
            const Int64 kept = static_cast<Int64>(digits.size()) + shift;
            if (kept < 0) { // below half a ten-thousandth
                result = Currency();
                return S_OK;
            }
            whole = digits.substr(0, static_cast<std::size_t>(kept));
            const std::string dropped = digits.substr(static_cast<std::size_t>(kept));
            // Looks past the first dropped digit, since a 5 is an exact half only when zeros alone
            // follow it.
            const bool beyondHalf = dropped.find_first_not_of('0', 1) != std::string::npos;
            const int lastKept = whole.empty() ? 0 : whole.back() - '0';
            // An exact half goes to the even neighbour: 0.00015 keeps "1", which is odd, and
            // becomes 0.0002, while 0.00005 keeps nothing and becomes 0.
            up = dropped[0] > '5' || (dropped[0] == '5' && (beyondHalf || lastKept % 2 == 1));
            if (whole.size() > 19)
                return DISP_E_OVERFLOW;
        }
        // Nineteen digits can exceed Int64, so the sum is built in a wider type and compared with
        // the limit afterwards.
        unsigned __int128 magnitude = 0;
        for (char d : whole)
            magnitude = magnitude * 10 + static_cast<unsigned>(d - '0');
        if (up)
            ++magnitude;
        // The negative range of Int64 reaches one further than the positive one.
        const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (FNegative ? 1 : 0);
        if (magnitude > limit)
            return DISP_E_OVERFLOW;
        // Negates in unsigned arithmetic, because the lowest Int64 has no positive counterpart to
        // negate.
        const Int64 raw = FNegative ? static_cast<Int64>(0 - static_cast<std::uint64_t>(magnitude))
                                    : static_cast<Int64>(magnitude);
        result = Currency::FromRaw(raw);
        return S_OK;
    }
};

} // namespace

HRESULT VarDateFromStr(const WideChar* Text, LCID Locale, DWORD Flags, TDateTime* Result)
{
    const TLocaleData* locale = FindLocale(Locale);
    // Checked before the text, so an unknown locale gives E_INVALIDARG even when Text is null.
    if (!locale || !Result)
        return E_INVALIDARG;
    if (!Text)
        return DISP_E_TYPEMISMATCH;
    TDateTime value = 0;
    const HRESULT outcome = TDateReader(*locale, Text).Read(Flags, value);
    // A failed read leaves the caller's variable as it was.
    if (outcome == S_OK)
        *Result = value;
    return outcome;
}

// Follows the same steps as VarDateFromStr with the amount reader; the flags are accepted and have
// no effect.
HRESULT VarCyFromStr(const WideChar* Text, LCID Locale, DWORD /*Flags*/, Currency* Result)
{
    const TLocaleData* locale = FindLocale(Locale);
    if (!locale || !Result)
        return E_INVALIDARG;
    if (!Text)
        return DISP_E_TYPEMISMATCH;
    Currency value;
    const HRESULT outcome = TAmountReader(*locale, Text).Read(value);
    if (outcome == S_OK)
        *Result = value;
    return outcome;
}
