/*
 * Answers locale questions from the table entry that FindLocale returns, and also formats
 * currency, compares strings and changes case. The functions that take a locale start with
 * LocaleOrFail and report a failure as 0 with the last error set; those that give out text end in
 * CopyOut, which applies one size rule. Some locale values are not stored but derived from the
 * date and time pictures. The collators, created on first use, are kept per thread between calls.
 */
#include "WinNls.h"

#include "CodePages.h"
#include "FloatFormat.h"
#include "Locales.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

WideString Decimal(int value)
{
    const std::string text = std::to_string(value);
    return WideString(text.begin(), text.end());
}

WideString HexLanguage(LCID locale)
{
    static const char16_t Hex[] = u"0123456789abcdef";
    // Filled from the right, so 0x0409 becomes "0409"; bits above the low 16 are dropped.
    WideString text(4, u'0');
    for (int i = 3; i >= 0; --i, locale >>= 4)
        text[i] = Hex[locale & 15];
    return text;
}

// The picture letters of a locale date or time picture in order, quoted text skipped.
WideString PictureLetters(const char16_t* picture)
{
    WideString letters;
    bool quoted = false;
    // Separators outside quotes stay in the result, and a doubled quote flips the state twice and
    // so changes nothing.
    for (const char16_t* p = picture; *p; ++p) {
        if (*p == u'\'')
            quoted = !quoted;
        else if (!quoted)
            letters.push_back(*p);
    }
    return letters;
}

// 0 month-day-year, 1 day-month-year, 2 year-month-day.
int DateOrder(const char16_t* picture)
{
    // The first of the three letters decides: "dd.MM.yyyy" gives 1, "yyyy-MM-dd" gives 2. A
    // picture with none of them gives 0.
    for (WideChar c : PictureLetters(picture)) {
        if (c == u'M')
            return 0;
        if (c == u'd')
            return 1;
        if (c == u'y')
            return 2;
    }
    return 0;
}

bool Contains(const WideString& letters, WideStringView run)
{
    return letters.find(run) != WideString::npos;
}

// The value of one type as text. An empty string is a valid value, as for the positive sign;
// nullopt means the type is unknown, which the callers turn into ERROR_INVALID_FLAGS. Callers must
// clear LOCALE_NOUSEROVERRIDE first, because the cases compare the whole number.
std::optional<WideString> LocaleValue(const TLocaleData& data, LCTYPE type)
{
    const WideString shortDate = PictureLetters(data.ShortDateFormat);
    const WideString time = PictureLetters(data.TimeFormat);
    const WideStringView name = data.Name;
    const auto dash = name.find(u'-');
    switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
        return HexLanguage(data.Id);
    case LOCALE_SLANGUAGE:
        return WideString(data.EnglishLanguageName) + u" (" + data.EnglishCountryName + u")";
    case LOCALE_SENGLANGUAGE:
        return data.EnglishLanguageName;
    case LOCALE_SABBREVLANGNAME:
        return data.AbbrevLanguageName;
    case LOCALE_SNATIVELANGNAME:
        return data.NativeLanguageName;
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
        return Decimal(data.CountryCode);
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
        return data.EnglishCountryName;
    case LOCALE_SABBREVCTRYNAME:
        return data.AbbrevCountryName;
    case LOCALE_SNATIVECTRYNAME:
        return data.NativeCountryName;
    case LOCALE_IDEFAULTCODEPAGE:
        return Decimal(data.OemCodePage);
    case LOCALE_IDEFAULTANSICODEPAGE:
        return Decimal(data.AnsiCodePage);
    case LOCALE_SLIST:
        return data.ListSeparator;
    case LOCALE_IMEASURE:
        return Decimal(data.Measure);
    case LOCALE_SDECIMAL:
        return data.DecimalSeparator;
    case LOCALE_STHOUSAND:
        return data.ThousandSeparator;
    case LOCALE_SGROUPING:
        return data.Grouping;
    case LOCALE_IDIGITS:
        return Decimal(data.Digits);
    case LOCALE_ILZERO:
        return Decimal(data.LeadingZero);
    case LOCALE_INEGNUMBER:
        return Decimal(data.NegativeNumberFormat);
    case LOCALE_SCURRENCY:
        return data.CurrencySymbol;
    case LOCALE_SINTLSYMBOL:
        return data.IntlCurrencySymbol;
    case LOCALE_SMONDECIMALSEP:
        return data.MonetaryDecimalSeparator;
    case LOCALE_SMONTHOUSANDSEP:
        return data.MonetaryThousandSeparator;
    case LOCALE_SMONGROUPING:
        return data.MonetaryGrouping;
    case LOCALE_ICURRDIGITS:
        return Decimal(data.CurrencyDigits);
    case LOCALE_ICURRENCY:
        return Decimal(data.PositiveCurrencyFormat);
    case LOCALE_INEGCURR:
        return Decimal(data.NegativeCurrencyFormat);
    case LOCALE_SDATE:
        return data.DateSeparator;
    case LOCALE_STIME:
        return data.TimeSeparator;
    case LOCALE_SSHORTDATE:
        return data.ShortDateFormat;
    case LOCALE_SLONGDATE:
        return data.LongDateFormat;
    case LOCALE_STIMEFORMAT:
        return data.TimeFormat;
    case LOCALE_IDATE:
        return Decimal(DateOrder(data.ShortDateFormat));
    case LOCALE_ILDATE:
        return Decimal(DateOrder(data.LongDateFormat));
    case LOCALE_ITIME:
        return Decimal(Contains(time, u"H") ? 1 : 0);
    case LOCALE_ITIMEMARKPOSN:
        // "tt h:mm" gives 1 and "h:mm tt" gives 0. Without a marker find returns npos, the largest
        // value, and the result is 0.
        return Decimal(time.find(u't') < time.find_first_of(u"hH") ? 1 : 0);
    case LOCALE_ICENTURY:
        return Decimal(Contains(shortDate, u"yyy") ? 1 : 0);
    case LOCALE_ITLZERO:
        return Decimal(Contains(time, u"hh") || Contains(time, u"HH") ? 1 : 0);
    case LOCALE_IDAYLZERO:
        return Decimal(Contains(shortDate, u"dd") ? 1 : 0);
    case LOCALE_IMONLZERO:
        return Decimal(Contains(shortDate, u"MM") ? 1 : 0);
    case LOCALE_S1159:
        return data.AMDesignator;
    case LOCALE_S2359:
        return data.PMDesignator;
    case LOCALE_IFIRSTDAYOFWEEK:
        return Decimal(data.FirstDayOfWeek);
    case LOCALE_IFIRSTWEEKOFYEAR:
        return Decimal(data.FirstWeekOfYear);
    case LOCALE_SPOSITIVESIGN:
        return WideString();
    case LOCALE_SNEGATIVESIGN:
        return u"-";
    case LOCALE_SISO639LANGNAME:
        return WideString(name.substr(0, dash));
    case LOCALE_SISO3166CTRYNAME:
        // "en-US" is split into "en" and "US"; a name without a dash is all language and has an
        // empty country.
        return WideString(dash == WideStringView::npos ? WideStringView() : name.substr(dash + 1));
    case LOCALE_SNAME:
        return WideString(name);
    default:
        break;
    }
    // The system numbers the days from Monday; the table from Sunday.
    if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7)
        return data.LongDayNames[(type - LOCALE_SDAYNAME1 + 1) % 7];
    // Day 1 reads index 1, Monday, and day 7 wraps to index 0, Sunday.
    if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7)
        return data.ShortDayNames[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7];
    if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12)
        return data.LongMonthNames[type - LOCALE_SMONTHNAME1];
    if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12)
        return data.ShortMonthNames[type - LOCALE_SABBREVMONTHNAME1];
    return std::nullopt;
}

const TLocaleData* LocaleOrFail(LCID locale)
{
    const TLocaleData* data = FindLocale(locale);
    if (!data)
        SetLastError(ERROR_INVALID_PARAMETER);
    return data;
}

// Copies a value and its terminator under the API's size rules.
template <typename Char>
int CopyOut(std::basic_string_view<Char> value, Char* buffer, int size)
{
    // The result counts the terminator, so even an empty value gives 1 and 0 remains free to mean
    // failure.
    const int needed = static_cast<int>(value.size()) + 1;
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A size of 0 only asks for the size needed, and the buffer may then be null.
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    return needed;
}

// A decimal number parsed from "[-]digits[.digits]".
struct TPlainNumber {
    // Stays set for an input such as "-0.00"; GetCurrencyFormatW drops the sign when the rounded
    // amount is zero.
    bool Negative = false;
    std::string Integer;
    std::string Fraction;
};

// Accepts ".5" and "5." but no plus sign, exponent, blank or group separator. Null, an empty text,
// "-" and "." give nullopt.
std::optional<TPlainNumber> ParsePlainNumber(const WideChar* value)
{
    if (!value)
        return std::nullopt;
    TPlainNumber number;
    const WideChar* p = value;
    if (*p == u'-') {
        number.Negative = true;
        ++p;
    }
    for (; *p >= u'0' && *p <= u'9'; ++p)
        number.Integer.push_back(static_cast<char>(*p));
    if (*p == u'.')
        for (++p; *p >= u'0' && *p <= u'9'; ++p)
            number.Fraction.push_back(static_cast<char>(*p));
    if (*p != 0 || (number.Integer.empty() && number.Fraction.empty()))
        return std::nullopt;
    return number;
}

// Rounds to `digits` decimals, halves away from zero.
void RoundPlainNumber(TPlainNumber& number, unsigned digits)
{
    if (number.Fraction.size() <= digits) {
        number.Fraction.resize(digits, '0');
        return;
    }
    const bool up = number.Fraction[digits] >= '5';
    number.Fraction.resize(digits);
    if (!up)
        return;
    // Integer and fraction are joined so that a carry can run through both. 9.99 to one decimal:
    // "99" turns into "00", a 1 goes in front, and "100" splits into 10 and 0.
    std::string all = number.Integer + number.Fraction;
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[i] == '9')
        all[i--] = '0';
    // Reached when the digits were all 9, or when there were none: ".5" to no decimals becomes 1.
    if (i < 0)
        all.insert(all.begin(), '1');
    else
        ++all[i];
    number.Integer = all.substr(0, all.size() - digits);
    number.Fraction = all.substr(all.size() - digits);
}

WideString GroupDigits(const std::string& digits, unsigned grouping, WideStringView separator)
{
    // The grouping's decimal digits give the group sizes from the right; a
    // last size other than 0 repeats.
    std::string sizes = std::to_string(grouping);
    std::vector<std::size_t> breaks; // counts of digits from the right before which a separator goes
    std::size_t position = 0;
    // For 3 and "1234567" the breaks are 3 and 6, which gives 1,234,567. For 32 and nine digits
    // they are 3, 5 and 7: 12,34,56,789. With 30 the 0 stops the loop after one group: 1234,567. A
    // grouping of 0 sets no breaks.
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const unsigned size = sizes[k] - '0';
        if (size == 0)
            break;
        position += size;
        breaks.push_back(position);
        if (k + 1 == sizes.size())
            while (position + size < digits.size()) {
                position += size;
                breaks.push_back(position);
            }
    }
    WideString text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t fromRight = digits.size() - i;
        // A break at the full length would put a separator in front of the first digit; i > 0
        // prevents it, so "123" stays whole.
        if (i > 0 && std::find(breaks.begin(), breaks.end(), fromRight) != breaks.end())
            text += separator;
        text.push_back(static_cast<WideChar>(digits[i]));
    }
    return text;
}

// Takes the leading digit of a grouping text, 3 for "3;0"; a null text or one that starts with no
// digit counts as 3.
unsigned GroupingNumber(const char16_t* grouping)
{
    return grouping && grouping[0] >= u'0' && grouping[0] <= u'9' ? grouping[0] - u'0' : 3;
}

icu::Collator* CollatorFor(const TLocaleData& data, bool ignoreCase)
{
    // Kept per thread, so no lock is needed. The map keeps ownership of the collator given back,
    // which must not be deleted or used beyond this thread's life.
    thread_local std::map<std::pair<LCID, bool>, std::unique_ptr<icu::Collator>> collators;
    auto& slot = collators[{data.Id, ignoreCase}];
    if (!slot) {
        std::string name;
        // ICU names locales with underscores: "de-DE" becomes "de_DE".
        for (const char16_t* p = data.Name; *p; ++p)
            name.push_back(*p == u'-' ? '_' : static_cast<char>(*p));
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Collator::createInstance(icu::Locale(name.c_str()), status));
        // Warnings, such as a fallback to a parent locale's rules, are not failures. A slot left
        // empty is tried again on the next call.
        if (U_FAILURE(status) || !slot)
            return nullptr;
        // Secondary strength ignores case but still tells "e" from "é"; tertiary tells "e" from
        // "E" as well.
        slot->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    }
    return slot.get();
}

// Any negative count, not just -1, means a zero-terminated text.
int Length(const WideChar* text, int count)
{
    if (count >= 0)
        return count;
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, WideChar* Data, int Size)
{
    const TLocaleData* data = LocaleOrFail(Locale);
    if (!data)
        return 0;
    const std::optional<WideString> value = LocaleValue(*data, LCType & ~LOCALE_NOUSEROVERRIDE);
    if (!value) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return CopyOut<WideChar>(*value, Data, Size);
}

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, char* Data, int Size)
{
    const TLocaleData* data = LocaleOrFail(Locale);
    if (!data)
        return 0;
    const std::optional<WideString> value = LocaleValue(*data, LCType & ~LOCALE_NOUSEROVERRIDE);
    if (!value) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Converted to the locale's ANSI code page, so Size and the result count bytes. The view
    // points into bytes, which must live until the copy is done.
    const std::optional<TEncodedText> bytes = EncodeCodePage(static_cast<Cardinal>(data->AnsiCodePage), *value);
    return CopyOut<char>(bytes ? std::string_view(bytes->Bytes) : std::string_view(), Data, Size);
}

int GetCurrencyFormatW(LCID Locale, DWORD Flags, const WideChar* Value, const CURRENCYFMTW* Format, WideChar* CurrencyStr,
                       int Size)
{
    const TLocaleData* data = LocaleOrFail(Locale);
    if (!data)
        return 0;
    // A caller's own format rules out all flags; without one, LOCALE_NOUSEROVERRIDE alone is
    // allowed.
    if ((Format && Flags != 0) || (Flags & ~LOCALE_NOUSEROVERRIDE) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    CURRENCYFMTW format{};
    if (Format) {
        format = *Format;
    } else {
        format.NumDigits = static_cast<unsigned>(data->CurrencyDigits);
        format.LeadingZero = static_cast<unsigned>(data->LeadingZero);
        format.Grouping = GroupingNumber(data->MonetaryGrouping);
        format.lpDecimalSep = data->MonetaryDecimalSeparator;
        format.lpThousandSep = data->MonetaryThousandSeparator;
        format.NegativeOrder = static_cast<unsigned>(data->NegativeCurrencyFormat);
        format.PositiveOrder = static_cast<unsigned>(data->PositiveCurrencyFormat);
        format.lpCurrencySymbol = data->CurrencySymbol;
    }
    std::optional<TPlainNumber> number = ParsePlainNumber(Value);
    // Checked after the format is filled in, so table values pass the same limits as a caller's.
    // The limit on NumDigits also bounds the padding in RoundPlainNumber.
    if (!number || format.NumDigits > 9 || format.NegativeOrder > 15 || format.PositiveOrder > 3 ||
        !format.lpDecimalSep || !format.lpThousandSep || !format.lpCurrencySymbol) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Rounding comes before the zeros are stripped, as a carry can create an integer digit: 0.999
    // to two decimals becomes 1.00.
    RoundPlainNumber(*number, format.NumDigits);
    std::string integer = number->Integer;
    // For an integer of zeros alone the search gives npos, and the minimum erases the whole
    // string. LeadingZero then decides between "0.50" and ".50".
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    WideString amount = integer.empty() ? (format.LeadingZero ? WideString(u"0") : WideString())
                                        : GroupDigits(integer, format.Grouping, format.lpThousandSep);
    if (format.NumDigits > 0)
        amount += WideString(format.lpDecimalSep) + WideString(number->Fraction.begin(), number->Fraction.end());
    // "-0.004" to two decimals has only zeros left and is laid out as a positive amount, without a
    // sign.
    const bool zero = integer.empty() && number->Fraction.find_first_not_of('0') == std::string::npos;
    const WideString text = CurrencyLayout(amount, format.lpCurrencySymbol, number->Negative && !zero,
                                           static_cast<int>(format.PositiveOrder), static_cast<int>(format.NegativeOrder));
    return CopyOut<WideChar>(text, CurrencyStr, Size);
}

int CompareStringW(LCID Locale, DWORD CmpFlags, const WideChar* String1, int Count1, const WideChar* String2, int Count2)
{
    const TLocaleData* data = LocaleOrFail(Locale);
    if (!data)
        return 0;
    if ((CmpFlags & ~NORM_IGNORECASE) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!String1 || !String2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    icu::Collator* collator = CollatorFor(*data, (CmpFlags & NORM_IGNORECASE) != 0);
    if (!collator) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Counts are in UTF-16 units; a count of 0 compares as an empty text.
    const UCollationResult result = collator->compare(String1, Length(String1, Count1), String2, Length(String2, Count2),
                                                      status);
    if (U_FAILURE(status)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return result == UCOL_LESS ? CSTR_LESS_THAN : result == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

// Works on exactly Length units, zeros included. The mapping is one unit to one, so "ß" stays as
// it is, and halves of surrogate pairs map to themselves.
DWORD CharUpperBuffW(WideChar* Buffer, DWORD Length)
{
    for (DWORD i = 0; i < Length; ++i) {
        const UChar32 mapped = u_toupper(Buffer[i]);
        if (mapped <= 0xFFFF)
            Buffer[i] = static_cast<WideChar>(mapped);
    }
    return Length;
}

// The counterpart of CharUpperBuffW, also without regard to context: a capital sigma becomes "σ"
// even at the end of a word.
DWORD CharLowerBuffW(WideChar* Buffer, DWORD Length)
{
    for (DWORD i = 0; i < Length; ++i) {
        const UChar32 mapped = u_tolower(Buffer[i]);
        if (mapped <= 0xFFFF)
            Buffer[i] = static_cast<WideChar>(mapped);
    }
    return Length;
}
