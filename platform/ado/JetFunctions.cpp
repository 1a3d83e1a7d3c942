// Each function returns what Jet returns: dates as day numbers, Booleans as
// -1/0, texts counted in UTF-16 units, Null in gives Null out except where Jet
// says otherwise (Nz, IIf, &).
#include "JetFunctions.h"

#include "Clock.h"
#include "CodePages.h"
#include "Currency.h"
#include "DateUtils.h"
#include "FloatFormat.h"
#include "FormatSettings.h"
#include "JetDates.h"
#include "JetFormat.h"
#include "JetSql.h"
#include "JetText.h"
#include "Locales.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

WideString TextArg(sqlite3_value* v)
{
    // The text has to be fetched before its byte count, because the fetch may convert the value
    // and so change the count. Null comes back as a null pointer and is read as an empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return Utf8ToUtf16(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
}

void ResultText(sqlite3_context* ctx, WideStringView text)
{
    const std::string utf8 = Utf16ToUtf8(text);
    // SQLITE_TRANSIENT makes the engine copy the bytes at once; utf8 is gone when this function
    // returns.
    sqlite3_result_text(ctx, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value** argv)
{
    // With no arguments the answer is false.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// A date argument: a day number, or a text Jet would read as a date.
bool DateArg(sqlite3_value* v, TDateTime& out)
{
    // Numbers are taken as day numbers without a range check. Null and blobs give false, and so
    // does text that does not parse; callers that must tell Null apart test for it first.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return TryParseJetDate(TextArg(v), out);
    default:
        return false;
    }
}

// The text form Jet gives a value when it joins texts.
std::string ValueText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buf[32];
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 is written as 0.3.
        // The longest result, such as -1.23456789012345e-308, has 22 characters and fits the
        // buffer.
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
        return buf;
    }
    case SQLITE_NULL:
        return {};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
}

// The leading :: reaches the clock function; without it the name would mean this wrapper.
void Now(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, ::Now()); }
void Today(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, ::Date()); }

// Part chooses the field at compile time: 0 the year, 1 the month, anything else the day. Text
// that is no date gives Null here rather than an error, unlike the functions built on
// ConvertedDate.
template <int Part>
void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TDateTime d;
    if (AnyNull(argc, argv) || !DateArg(argv[0], d)) {
        sqlite3_result_null(ctx);
        return;
    }
    Word y, m, day;
    DecodeDate(d, y, m, day);
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : day);
}

// The condition test shared by IIf and Switch. Null is false. Text is true when it compares equal
// to True or Yes or starts with a number other than zero, so "-1" is true while "No" and "abc"
// both read as 0 and are false.
bool Truthy(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_TEXT: {
        const WideString t = TextArg(v);
        if (JetCompareText(t, u"True") == 0 || JetCompareText(t, u"Yes") == 0)
            return true;
        return std::atof(Utf16ToUtf8(t).c_str()) != 0;
    }
    default:
        return sqlite3_value_double(v) != 0;
    }
}

// The engine evaluates all three arguments before the call, so an error in the branch not chosen
// still fails the statement.
void IIf(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, Truthy(argv[0]) ? argv[1] : argv[2]); }

void Nz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The one-argument form turns Null into an empty text, not into 0.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void Left(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto n = sqlite3_value_int64(argv[1]);
    // A negative count is an error, while one beyond the length is cut by substr: Left('abc', 5)
    // gives abc.
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    ResultText(ctx, WideStringView(s).substr(0, static_cast<std::size_t>(n)));
}

void Right(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    // The count is limited first because s.size() - take is unsigned and would wrap: for 'abc' and
    // 5, take is 3 and the whole text is returned.
    const std::size_t take = std::min<std::size_t>(s.size(), static_cast<std::size_t>(n));
    ResultText(ctx, WideStringView(s).substr(s.size() - take));
}

void Mid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Only the text is checked for Null. A Null start reads as 0 and is refused below; a Null
    // length reads as 0 and gives an empty text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto start = sqlite3_value_int64(argv[1]);
    // Without a length the whole size is used, which substr cuts to what is left after start.
    const auto len = argc > 2 ? sqlite3_value_int64(argv[2]) : static_cast<sqlite3_int64>(s.size());
    if (start < 1 || len < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    // Returns before substr, which throws when its offset lies beyond the end. Otherwise start is
    // 1-based: Mid('abcdef', 3, 2) takes offset 2 and gives cd.
    if (static_cast<std::size_t>(start) > s.size())
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    ResultText(ctx, WideStringView(s).substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
}

void Len(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Counts UTF-16 units, so a character outside the basic plane counts as two, and a number
    // counts the characters of its text form.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(TextArg(argv[0]).size()));
}

void Str(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string text = ValueText(argv[0]);
    // Text is read as a number first and written back, so '12abc' becomes 12 and text without a
    // leading number becomes 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", std::atof(text.c_str()));
        text = buf;
    }
    // The blank keeps the place of the sign: Str(5) is " 5" and Str(-5) is "-5".
    if (text.empty() || text[0] != '-')
        text = " " + text;
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Int(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Whole numbers skip the double, which could not hold every integer above 2^53. Text that
    // looks like a whole number takes this path too.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    // Rounds down, so Int(-2.5) is -3 where Fix gives -2.
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

// Val: the number at the start of the text, blanks, tabs and line feeds
// ignored, always with "." as the decimal point; "&H" and "&O" introduce a
// hexadecimal or octal whole number, read as a 16-bit value when it fits
// (so "&HFFFF" is -1) and as a 32-bit one otherwise. 0 when there is none.
void Val(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string text;
    // Blanks are dropped everywhere and not just in front, so "12 34 Main" reads as 1234.
    for (char c : ValueText(argv[0]))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            text += c;
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h' || text[1] == 'O' || text[1] == 'o')) {
        const int base = (text[1] == 'H' || text[1] == 'h') ? 16 : 8;
        std::uint64_t value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            // Setting this bit turns A to F into lower case and leaves the digits as they are.
            const char c = static_cast<char>(text[i] | 0x20);
            // A character that is no digit of the base yields base itself, which ends the loop:
            // "&O18" stops at the 8 and gives 1.
            const int digit = c >= '0' && c <= '9' ? c - '0' : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10 : base;
            if (digit >= base)
                break;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            // Checked after each digit, so value stays within 32 bits before the next
            // multiplication and cannot overflow its 64 bits.
            if (value > 0xFFFFFFFFu)
                throw Exception(u"Overflow");
        }
        // The narrowing casts bring in the sign: &H8000 fits 16 bits and gives -32768, &H10000
        // gives 65536, and &HFFFFFFFF gives -1.
        const sqlite3_int64 result = value <= 0xFFFF ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
        return sqlite3_result_int64(ctx, result);
    }
    // [sign] digits [. digits] [E|D [sign] digits]
    std::string number;
    std::size_t i = 0;
    // Moves a run of digits from text to number and tells whether there was at least one.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            number += text[i++];
        return i > start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        // digits() must stand first: with any in front, the short circuit would skip the digits
        // after the point. Either side alone is enough, so "5." and ".5" are both numbers.
        any = digits() || any;
    }
    // An exponent counts only after a number. D is accepted like E but written as e, the form
    // from_chars understands: "1D3" gives 1000.
    if (any && i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        const std::size_t mark = i, kept = number.size();
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            number += text[i++];
        // No digit follows, so the letter was not an exponent: the position and the collected text
        // go back, and "12e" reads as 12.
        if (!digits()) {
            i = mark;
            number.resize(kept);
        }
    }
    double v = 0;
    if (any) {
        // from_chars accepts a leading minus but no plus, so a plus is stepped over.
        const char* begin = number.c_str() + (number[0] == '+' ? 1 : 0);
        if (std::from_chars(begin, number.c_str() + number.size(), v).ec == std::errc::result_out_of_range)
            throw Exception(u"Overflow");
    }
    // Whole results go out as integers. The limit lies below 2^53, up to which a double holds each
    // integer exactly, so the cast loses nothing.
    if (v == std::floor(v) && std::fabs(v) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

template <bool Upper>
void ChangeCase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    ResultText(ctx, JetChangeCase(TextArg(argv[0]), Upper));
}

void Trim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto first = s.find_first_not_of(u' ');
    // A text that is empty or all blanks has no first character to cut from. Only the blank is
    // trimmed; tabs and line ends stay.
    if (first == WideString::npos)
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    ResultText(ctx, WideStringView(s).substr(first, s.find_last_not_of(u' ') - first + 1));
}

// InStr([start,] text, sought): the 1-based position, without regard to case; 0 when absent.
void InStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_int64 start = 1;
    int first = 0;
    // The optional start comes first and not last, so the two texts move up by one place.
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        first = 1;
    }
    if (start < 1)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    const WideString text = TextArg(argv[first]), sought = TextArg(argv[first + 1]);
    // An empty text is found at start itself, up to the place just after the last character: with
    // 'abc' the starts 1 to 4 return themselves, and 5 returns 0.
    if (sought.empty())
        return sqlite3_result_int64(ctx, static_cast<std::size_t>(start) <= text.size() + 1 ? start : 0);
    // Compares a window as long as sought at each place. The bound is written as a sum because
    // text.size() - sought.size() would wrap when sought is the longer one. From start 3, 'B' in
    // 'abcabc' is found at offset 4 and gives 5.
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + sought.size() <= text.size(); ++i)
        if (JetCompareText(WideStringView(text).substr(i, sought.size()), sought) == 0)
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i + 1));
    sqlite3_result_int64(ctx, 0);
}

// The format settings of the thread's locale, rebuilt when the locale or
// the system's settings change.
const TFormatSettings& LocaleSettings()
{
    // One copy for each thread, as the locale belongs to the thread. The returned reference stays
    // valid, but a later call on the same thread may refill what it refers to.
    thread_local TFormatSettings settings;
    thread_local LCID locale = 0;
    thread_local Cardinal stamp = 0;
    const LCID current = GetThreadLocale();
    if (locale != current || stamp != SettingsChangeStamp()) {
        // Rebuilt only when one of the two keys has changed, since this runs for single values of
        // a query.
        GetLocaleFormatSettings(current, settings);
        locale = current;
        stamp = SettingsChangeStamp();
    }
    return settings;
}

[[noreturn]] void FailTypeMismatch() { throw Exception(u"Data type mismatch in criteria expression."); }

// The operand as Jet converts it for arithmetic: numbers as stored, text that
// reads as a number in the locale; other text is a type error. False for Null.
bool NumberArg(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    default:
        // Text is read with the locale's separators, so '1,5' is one and a half where the comma is
        // the decimal sign. A conversion error is replaced by Jet's own message; blobs take this
        // way as well.
        try {
            out = StrToFloat(TextArg(v), LocaleSettings());
        } catch (const EConvertError&) {
            FailTypeMismatch();
        }
        return true;
    }
}

// The operand as a whole number of the Long range, rounded halves to even
// as Jet rounds before \ and Mod and in CLng.
sqlite3_int64 WholeNumber(double value, double low = -2147483648.0, double high = 2147483647.0)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(value);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The check has to precede the cast, which is undefined for values out of range.
    if (!(rounded >= low && rounded <= high))
        throw Exception(u"Overflow");
    return static_cast<sqlite3_int64>(rounded);
}

// a / b: always in floating point.
void Divide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double a = 0, b = 0;
    // Converting both before the Null test means that a text that is no number raises a type error
    // even when the other operand is Null.
    const bool haveA = NumberArg(argv[0], a), haveB = NumberArg(argv[1], b); // both are checked for their type
    if (!haveA || !haveB)
        return sqlite3_result_null(ctx);
    // Tested here because SQLite would turn an infinite or undefined quotient into a value without
    // any error; 0 / 0 is refused as well.
    if (b == 0)
        throw Exception(u"Division by zero");
    sqlite3_result_double(ctx, a / b);
}

// a \ b and a Mod b: both operands rounded to whole numbers first; the
// quotient is cut towards zero and the remainder takes the sign of a.
template <bool Remainder>
void WholeDivide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double a = 0, b = 0;
    const bool haveA = NumberArg(argv[0], a), haveB = NumberArg(argv[1], b); // both are checked for their type
    if (!haveA || !haveB)
        return sqlite3_result_null(ctx);
    const sqlite3_int64 x = WholeNumber(a), y = WholeNumber(b);
    if (y == 0)
        throw Exception(u"Division by zero");
    sqlite3_result_int64(ctx, Remainder ? x % y : x / y);
}

void Fix(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Whole numbers are returned as integers, without the way through a double. Null is no integer
    // and goes on to NumberArg.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    double v;
    if (!NumberArg(argv[0], v))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::trunc(v));
}

// The argument of a conversion function: Null is an error there.
double ConvertedNumber(sqlite3_value* v)
{
    double out;
    // NumberArg reports Null as false and raises for bad text itself, so false can only mean Null
    // here.
    if (!NumberArg(v, out))
        throw Exception(u"Invalid use of Null");
    return out;
}

// The range is checked after rounding: 2147483647.4 passes, 2147483647.5 rounds up and overflows.
void CLng(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, WholeNumber(ConvertedNumber(argv[0]))); }
void CInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, WholeNumber(ConvertedNumber(argv[0]), -32768.0, 32767.0));
}
void CDbl(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, ConvertedNumber(argv[0])); }

void CCur(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const double v = ConvertedNumber(argv[0]);
    // Keeps the value small enough for 64 bits when counted in ten-thousandths: 922337203685477
    // times 10000 is just below 2^63. The negated test refuses NaN too.
    if (!(std::fabs(v) < 922337203685477.0))
        throw Exception(u"Overflow");
    // The trip through Currency drops what lies beyond four decimals.
    sqlite3_result_double(ctx, Currency::FromDouble(v).ToDouble());
}

void CStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        throw Exception(u"Invalid use of Null");
    case SQLITE_FLOAT:
        // A fraction is written with the locale's decimal separator, which is why jet_cstr is not
        // registered as deterministic; whole numbers and texts do not depend on it.
        return ResultText(ctx, FloatToStr(sqlite3_value_double(argv[0]), LocaleSettings()));
    default: {
        const std::string text = ValueText(argv[0]);
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// A date argument of a conversion or date function: Null is an error,
// text must read as a date.
TDateTime ConvertedDate(sqlite3_value* v)
{
    // Tested apart from DateArg, which gives false for Null and for unreadable text alike, while
    // the two cases need different messages.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        throw Exception(u"Invalid use of Null");
    TDateTime d;
    if (!DateArg(v, d))
        FailTypeMismatch();
    return d;
}

void CDate(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, ConvertedDate(argv[0])); }

void DateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A Null part makes the whole date Null, so ConvertedNumber cannot raise its Null error below.
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, JetDateSerial(ConvertedNumber(argv[0]), ConvertedNumber(argv[1]), ConvertedNumber(argv[2])));
}

// The optional week arguments of DateDiff and DatePart, from position first on.
void WeekArguments(int argc, sqlite3_value** argv, int first, int& firstDay, int& firstWeek)
{
    // A missing or Null argument counts as 1, each on its own: DateDiff with Null and 2 at the end
    // gets firstDay 1 and firstWeek 2. WholeNumber keeps the value in the Long range, so the cast
    // to int loses nothing.
    firstDay = argc > first && sqlite3_value_type(argv[first]) != SQLITE_NULL ? static_cast<int>(WholeNumber(ConvertedNumber(argv[first]))) : 1;
    firstWeek = argc > first + 1 && sqlite3_value_type(argv[first + 1]) != SQLITE_NULL
                    ? static_cast<int>(WholeNumber(ConvertedNumber(argv[first + 1])))
                    : 1;
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null in the amount or the date gives Null before either is converted, because both
    // conversions raise an error on Null.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, JetDateAdd(TextArg(argv[0]), ConvertedNumber(argv[1]), ConvertedDate(argv[2])));
}

void DateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Registered for any number of arguments, so the count is checked here, before argv[1] and
    // argv[2] are touched.
    if (argc < 3 || argc > 5)
        throw Exception(u"Wrong number of arguments used with function in query expression 'DateDiff'.");
    // Comes before the week arguments are read, so a Null date gives Null even when those are
    // unusable.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    int firstDay, firstWeek;
    WeekArguments(argc, argv, 3, firstDay, firstWeek);
    sqlite3_result_int64(ctx, JetDateDiff(TextArg(argv[0]), ConvertedDate(argv[1]), ConvertedDate(argv[2]), firstDay, firstWeek));
}

void DatePartOf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The same check as in DateDiff with one date less, so the week arguments start at position 2.
    if (argc < 2 || argc > 4)
        throw Exception(u"Wrong number of arguments used with function in query expression 'DatePart'.");
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    int firstDay, firstWeek;
    WeekArguments(argc, argv, 2, firstDay, firstWeek);
    sqlite3_result_int(ctx, JetDatePart(TextArg(argv[0]), ConvertedDate(argv[1]), firstDay, firstWeek));
}

// Switch(condition, value, ...): the value of the first true condition, Null when none is.
void Switch(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The arguments come in pairs, so an odd count would leave a condition without a value.
    if (argc == 0 || argc % 2 != 0)
        throw Exception(u"Invalid procedure call or argument");
    // Stops at the first true condition; a Null condition counts as false and the search goes on.
    for (int i = 0; i < argc; i += 2)
        if (Truthy(argv[i]))
            return sqlite3_result_value(ctx, argv[i + 1]);
    sqlite3_result_null(ctx);
}

// Choose(index, choice1, ...): the index rounded to a whole number; Null when out of range.
void Choose(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2)
        throw Exception(u"Invalid procedure call or argument");
    const sqlite3_int64 index = WholeNumber(ConvertedNumber(argv[0]));
    // argv[0] is the index itself, so choice k stands at argv[k] and the last valid index is argc
    // - 1. Choose(2, 'a', 'b') has argc 3 and returns 'b'. The test has to come before the array
    // access.
    if (index < 1 || index >= argc)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, argv[index]);
}

// Format(value[, picture]): see JetFormat.h. A value that is no number (or,
// for a date picture, no date) is written as it is, as Jet does.
void Format(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A Null picture is treated like a missing one, and the value is written plainly.
    const WideString picture = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? TextArg(argv[1]) : WideString();
    if (!picture.empty()) {
        if (JetFormatIsDatePicture(picture)) {
            TDateTime d;
            if (DateArg(argv[0], d))
                return ResultText(ctx, JetFormatDate(d, picture, LocaleSettings()));
        } else {
            double v;
            // Whatever is not text counts as a number; text has to prove itself by converting in
            // the locale.
            bool number = sqlite3_value_type(argv[0]) != SQLITE_TEXT;
            if (number)
                v = sqlite3_value_double(argv[0]);
            else
                try {
                    v = StrToFloat(TextArg(argv[0]), LocaleSettings());
                    number = true;
                } catch (const EConvertError&) {
                }
            if (number)
                return ResultText(ctx, JetFormatNumber(v, picture, LocaleSettings()));
        }
    }
    // Reached without a picture, and when the value does not fit the kind of picture given: the
    // caught conversion error leaves number false and the code comes through to here.
    const std::string text = ValueText(argv[0]);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// a + b: texts are joined, numbers added, Null gives Null.
void Add(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int a = sqlite3_value_type(argv[0]), b = sqlite3_value_type(argv[1]);
    if (a == SQLITE_NULL || b == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Joins only when both sides are stored as text, so '2' + '3' is 23 but '2' + 3 goes on to the
    // addition and gives 5.
    if (a == SQLITE_TEXT && b == SQLITE_TEXT) {
        const std::string s = ValueText(argv[0]) + ValueText(argv[1]);
        return sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // Integers are added as integers to keep every digit; one fractional operand moves the sum to
    // floating point.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
}

// a & b: texts joined, Null counting as empty; Null only when both are Null.
void Concat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Has to be asked first, because ValueText turns Null into an empty text and two Nulls would
    // come out as one.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string s = ValueText(argv[0]) + ValueText(argv[1]);
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// LIKE with the Jet patterns. like(pattern, text[, escape]); with an escape
// character, the character after it is taken literally (written as a class).
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The engine passes the pattern first: text LIKE pattern arrives as like(pattern, text). Null
    // on either side, or as the escape, gives Null.
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    WideString pattern = TextArg(argv[0]);
    if (argc == 3) {
        const WideString esc = TextArg(argv[2]);
        // An escape that is not exactly one unit long is ignored and the pattern is used as it
        // stands.
        if (esc.size() == 1) {
            WideString p;
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                // With ! as the escape, "10!%" becomes "10[%]", which matches a real percent sign.
                // An escape at the very end has nothing to act on and stays as a character.
                if (pattern[i] == esc[0] && i + 1 < pattern.size()) {
                    p += u'[';
                    p += pattern[++i];
                    p += u']';
                } else {
                    p += pattern[i];
                }
            }
            pattern = p;
        }
    }
    sqlite3_result_int(ctx, JetLikeMatch(pattern, TextArg(argv[1]), TJetLikeSyntax::Sql) ? 1 : 0);
}

int Collate(void*, int na, const void* a, int nb, const void* b)
{
    // The engine passes byte lengths and does not end the texts with a zero, so both are wrapped
    // with their length. Indexes are sorted by this order; RefreshJetTextOrder rebuilds them when
    // it changes.
    return JetCompareUtf8(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                          std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

[[noreturn]] void FailInvalidCall() { throw Exception(u"Invalid procedure call or argument"); }

// Round(number[, places]): halves to even, as Jet rounds; places from 0.
void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A Null place count raises an error in ConvertedNumber, whereas a Null number has already
    // returned Null.
    const sqlite3_int64 places = argc > 1 ? WholeNumber(ConvertedNumber(argv[1])) : 0;
    if (places < 0)
        FailInvalidCall();
    // A whole number has no decimals to round and is returned exactly.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const double value = ConvertedNumber(argv[0]);
    if (places == 0)
        return sqlite3_result_double(ctx, std::nearbyint(value));
    // A double carries about 15 decimal digits, so rounding beyond that is left out.
    if (places > 15)
        return sqlite3_result_double(ctx, value);
    const double scale = std::pow(10.0, static_cast<double>(places));
    const double scaled = value * scale;
    // Round(2.125, 2) scales to 212.5, rounds to the even 212 and gives 2.12. When scaling
    // overflows, as for 1E300 with 15 places, the value is returned unchanged.
    sqlite3_result_double(ctx, std::isfinite(scaled) ? std::nearbyint(scaled) / scale : value);
}

// Hex(number): the number rounded to a whole one, in upper-case hexadecimal;
// a negative one as its two's complement in 16 bits when it fits an
// Integer, else in 32.
void Hex(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double value;
    if (!NumberArg(argv[0], value))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 whole = WholeNumber(value);
    // The casts form the two's complement: -1 fits 16 bits and gives FFFF, -32769 does not and
    // gives FFFF7FFF. Positive values print without leading zeros.
    const std::uint32_t bits = whole >= -32768 && whole < 0 ? static_cast<std::uint16_t>(whole) : static_cast<std::uint32_t>(whole);
    char text[16];
    std::snprintf(text, sizeof text, "%X", bits);
    sqlite3_result_text(ctx, text, -1, SQLITE_TRANSIENT);
}

// Time(): the local time of day, on day 0.
void TimeOfDay(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The clock is read once and used for both terms; two readings could fall on either side of
    // midnight.
    const TDateTime now = ::Now();
    sqlite3_result_double(ctx, now - std::floor(now));
}

// Chr(code): the character of a code 0-255 of the system code page; ChrW:
// of a UTF-16 code unit.
template <bool Wide>
void Chr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const sqlite3_int64 code = WholeNumber(ConvertedNumber(argv[0]));
    // ChrW also takes negative codes, the signed 16-bit reading of a unit: -1 and 65535 both give
    // the unit FFFF.
    if (code < (Wide ? -32768 : 0) || code > (Wide ? 65535 : 255))
        FailInvalidCall();
    if (Wide)
        return ResultText(ctx, WideString(1, static_cast<WideChar>(code)));
    // The code is decoded as a single byte; one that yields no character in this code page is
    // refused below.
    const std::optional<WideString> text = DecodeCodePage(SystemCodePage(), std::string(1, static_cast<char>(code)));
    if (!text || text->empty())
        FailInvalidCall();
    ResultText(ctx, *text);
}

// Asc(text): the code of its first character in the system code page ("?"
// for one it cannot hold); AscW: its first UTF-16 code unit.
template <bool Wide>
void Asc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        throw Exception(u"Invalid use of Null");
    const WideString text = TextArg(argv[0]);
    if (text.empty())
        FailInvalidCall();
    // The unit is returned unsigned, from 0 to 65535.
    if (Wide)
        return sqlite3_result_int64(ctx, text[0]);
    // A high surrogate is taken together with the unit after it, so that the encoder sees a whole
    // character and not half of one.
    const std::size_t length = text.size() > 1 && text[0] >= 0xD800 && text[0] < 0xDC00 ? 2 : 1;
    const std::optional<TEncodedText> bytes = EncodeCodePage(SystemCodePage(), WideStringView(text).substr(0, length));
    if (!bytes || bytes->Bytes.empty())
        FailInvalidCall();
    // Made unsigned first; a signed char would carry its sign into the result. The bytes 82 A0
    // form 82A0, which as a 16-bit value is -32096.
    const auto first = static_cast<unsigned char>(bytes->Bytes[0]);
    // A double-byte code page gives the pair as one number.
    sqlite3_result_int64(ctx, bytes->Bytes.size() > 1 ? static_cast<std::int16_t>((first << 8) | static_cast<unsigned char>(bytes->Bytes[1])) : first);
}

// StrComp(a, b[, compare]): -1, 0 or 1; compare 0 compares code units, 1 and 2
// (and no compare) as Jet compares texts. Null when a or b is Null.
void StrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_int64 mode = 2;
    if (argc > 2) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            throw Exception(u"Invalid use of Null");
        // The compare argument is checked before the texts, so a wrong one raises an error even
        // when a text is Null.
        mode = WholeNumber(ConvertedNumber(argv[2]));
        if (mode < 0 || mode > 2)
            FailInvalidCall();
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const WideString a = TextArg(argv[0]), b = TextArg(argv[1]);
    // With mode 0, 'a' against 'A' compares 97 with 65 and gives 1; the other modes leave the
    // order to JetCompareText.
    const int order = mode == 0 ? a.compare(b) : JetCompareText(a, b);
    // Only the sign of the comparison is meaningful, so it is reduced to -1, 0 or 1.
    sqlite3_result_int(ctx, order < 0 ? -1 : order > 0 ? 1 : 0);
}

// Sum and Avg of a Currency column: the values as ten-thousandths, added
// exactly; the average rounded halves to even, as Currency division rounds.
struct TCurrencySum { // zeroed by the engine before the first row
    Int64 Total;         // ten-thousandths
    // Rows that are not Null; the divisor of the average.
    sqlite3_int64 Count;
};

void CurrencyStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The engine allocates and zeroes the block on the first row of a group and hands back the
    // same block for later rows. A null pointer means it ran out of memory.
    auto* sum = static_cast<TCurrencySum*>(sqlite3_aggregate_context(ctx, sizeof(TCurrencySum)));
    if (!sum)
        return sqlite3_result_error_nomem(ctx);
    double value;
    // Null rows are skipped and count neither in the total nor in the average.
    if (!NumberArg(argv[0], value))
        return;
    // Raises an error where plain addition would wrap around. The count goes up only after the
    // value has been added.
    if (__builtin_add_overflow(sum->Total, Currency::FromDouble(value).Raw(), &sum->Total))
        throw Exception(u"Overflow");
    ++sum->Count;
}

template <bool Average>
void CurrencyFinal(sqlite3_context* ctx)
{
    // Size 0 asks for the existing block without creating one, so a group without rows gives a
    // null pointer. That case and a group of only Nulls both result in Null.
    const auto* sum = static_cast<TCurrencySum*>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || sum->Count == 0)
        return sqlite3_result_null(ctx);
    Int64 raw = sum->Total;
    if (Average) {
        // Division cuts towards zero, so the remainder carries the sign of the total, and any
        // correction goes away from zero.
        const Int64 quotient = raw / sum->Count, remainder = raw % sum->Count;
        const Int64 twice = 2 * (remainder < 0 ? -remainder : remainder);
        raw = quotient;
        // Doubling the remainder compares it with half the count without fractions. A total of 7
        // over 2 rows gives 3 with a tie and moves to the even 4; -5 over 2 rows gives -2, already
        // even, and stays.
        if (twice > sum->Count || (twice == sum->Count && quotient % 2 != 0))
            raw += remainder < 0 ? -1 : 1;
    }
    sqlite3_result_double(ctx, Currency::FromRaw(raw).ToDouble());
}

// The engine calls a final function with the context alone, a signature Guarded does not fit, so
// it needs its own wrapper.
template <bool Average>
void GuardedCurrencyFinal(sqlite3_context* ctx)
{
    try {
        CurrencyFinal<Average>(ctx);
    } catch (const Exception& e) {
        const std::string message = Utf16ToUtf8(e.Message());
        sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
    }
}

// Errors raised by a function reach the statement as the engine's error, in Jet's words.
template <void (*Call)(sqlite3_context*, int, sqlite3_value**)>
void Guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Call is a template argument, so each wrapped function becomes a plain function of its own
    // that can be handed to the engine as a pointer.
    try {
        Call(ctx, argc, argv);
    } catch (const Exception& e) {
        // Exception is caught first because its message is UTF-16 and has to be converted. The
        // engine copies the text, so the local string may go away.
        const std::string message = Utf16ToUtf8(e.Message());
        sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
    } catch (const std::exception& e) { // nothing may unwind through the engine
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// One row for each pair of name and argument count; the same name may appear again with another
// count, as jet_nz does.
struct TFunction {
    const char* Name;
    int Args; // -1 for any number
    void (*Call)(sqlite3_context*, int, sqlite3_value**);
    // Allows the engine to reuse a result for equal arguments, for example by computing a constant
    // call only once. It has to be false for a function that reads the clock.
    bool Deterministic;
};

// A function that throws has to be listed through Guarded, because an exception must not cross the
// engine's C code. The bare entries contain no throw and report wrong arguments with
// sqlite3_result_error. The two like rows replace the engine's own LIKE operator.
constexpr TFunction Functions[] = {
    {"jet_now", 0, Now, false},
    {"jet_date", 0, Today, false},
    {"jet_year", 1, DatePart<0>, true},
    {"jet_month", 1, DatePart<1>, true},
    {"jet_day", 1, DatePart<2>, true},
    {"jet_iif", 3, IIf, true},
    {"jet_nz", 1, Nz, true},
    {"jet_nz", 2, Nz, true},
    {"jet_left", 2, Left, true},
    {"jet_right", 2, Right, true},
    {"jet_mid", 2, Mid, true},
    {"jet_mid", 3, Mid, true},
    {"jet_len", 1, Len, true},
    {"jet_str", 1, Str, true},
    {"jet_int", 1, Int, true},
    {"jet_fix", 1, Guarded<Fix>, true},
    {"jet_val", 1, Guarded<Val>, true},
    {"jet_ucase", 1, ChangeCase<true>, true},
    {"jet_lcase", 1, ChangeCase<false>, true},
    {"jet_trim", 1, Trim, true},
    {"jet_instr", 2, InStr, true},
    {"jet_instr", 3, InStr, true},
    {"jet_format", 1, Guarded<Format>, false}, // the locale can change
    {"jet_format", 2, Guarded<Format>, false},
    {"jet_add", 2, Add, true},
    {"jet_concat", 2, Concat, true},
    {"jet_div", 2, Guarded<Divide>, true},
    {"jet_intdiv", 2, Guarded<WholeDivide<false>>, true},
    {"jet_mod", 2, Guarded<WholeDivide<true>>, true},
    {"jet_clng", 1, Guarded<CLng>, true},
    {"jet_cint", 1, Guarded<CInt>, true},
    {"jet_cdbl", 1, Guarded<CDbl>, true},
    {"jet_ccur", 1, Guarded<CCur>, true},
    {"jet_cstr", 1, Guarded<CStr>, false},
    {"jet_cdate", 1, Guarded<CDate>, true},
    {"jet_dateserial", 3, Guarded<DateSerial>, true},
    {"jet_dateadd", 3, Guarded<DateAdd>, true},
    {"jet_datediff", -1, Guarded<DateDiff>, false},
    {"jet_datepart", -1, Guarded<DatePartOf>, false},
    {"jet_switch", -1, Guarded<Switch>, true},
    {"jet_choose", -1, Guarded<Choose>, true},
    {"jet_round", 1, Guarded<Round>, true},
    {"jet_round", 2, Guarded<Round>, true},
    {"jet_hex", 1, Guarded<Hex>, true},
    {"jet_time", 0, TimeOfDay, false},
    {"jet_chr", 1, Guarded<Chr<false>>, true},
    {"jet_chrw", 1, Guarded<Chr<true>>, true},
    {"jet_asc", 1, Guarded<Asc<false>>, true},
    {"jet_ascw", 1, Guarded<Asc<true>>, true},
    {"jet_strcomp", 2, Guarded<StrComp>, true},
    {"jet_strcomp", 3, Guarded<StrComp>, true},
    {"like", 2, Like, true},
    {"like", 3, Like, true},
};

} // namespace

void RegisterJetFunctions(sqlite3* Db)
{
    // Functions and collations belong to one connection, so this has to run for each one before it
    // uses Jet SQL.
    for (const auto& f : Functions)
        sqlite3_create_function_v2(Db, f.Name, f.Args, SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, f.Call, nullptr, nullptr, nullptr);
    // An aggregate has no plain function, only a step and a final one. Sum and average share the
    // step and differ in the final call.
    sqlite3_create_function_v2(Db, "jet_sumcur", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               Guarded<CurrencyStep>, GuardedCurrencyFinal<false>, nullptr);
    sqlite3_create_function_v2(Db, "jet_avgcur", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               Guarded<CurrencyStep>, GuardedCurrencyFinal<true>, nullptr);
    // A statement that uses a column or index declared with JETTEXT fails on a connection where
    // this name is not registered.
    sqlite3_create_collation_v2(Db, "JETTEXT", SQLITE_UTF8, nullptr, Collate, nullptr);
}

int RefreshJetTextOrder(sqlite3* Db, const std::string& Schema)
{
    // An index keeps the order in force when it was built, and searching it under another order
    // would miss rows. The stored stamp tells which order that was. Schema goes into the
    // statements unquoted, so it has to be a plain schema name.
    const std::string stamp = JetTextOrderStamp();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Db, ("SELECT Value FROM " + Schema + ".MSysOrvSettings WHERE Name = 'TextOrder'").c_str(), -1,
                           &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return SQLITE_OK; // no settings table: no file of this engine
    }
    int rc = sqlite3_step(stmt);
    const auto* stored = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : nullptr;
    // Compared before the finalize, since stored points into memory of the statement.
    const bool current = stored && stamp == stored;
    sqlite3_finalize(stmt);
    // No row at all is not an error: the stamp was never written, and the indexes are treated as
    // outdated. Other codes go back to the caller.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return rc;
    if (current)
        return SQLITE_OK;
    // The names are gathered and the query is finalized before anything is rebuilt, so no read is
    // open on the schema meanwhile. For an index tbl_name is its table, and DISTINCT lists each
    // table once.
    std::vector<std::string> tables;
    rc = sqlite3_prepare_v2(Db,
                            ("SELECT DISTINCT tbl_name FROM " + Schema +
                             ".sqlite_schema WHERE type IN ('table', 'index') AND instr(upper(sql), 'JETTEXT') > 0")
                                .c_str(),
                            -1, &stmt, nullptr);
    // A loop that runs through leaves rc at SQLITE_DONE; a failed prepare or step leaves its
    // error, which is returned below.
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return rc;
    // The savepoint ties the rebuilt indexes and the new stamp together, and it works both inside
    // and outside an open transaction.
    rc = sqlite3_exec(Db, "SAVEPOINT jet_text_order", nullptr, nullptr, nullptr);
    for (const auto& table : tables) {
        // Quotes inside the name are doubled, so a"b becomes "a""b"; the closing quote is added in
        // the REINDEX text. After the first failure the remaining tables are passed over.
        std::string quoted = "\"";
        for (char c : table)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(Db, ("REINDEX " + Schema + "." + quoted + "\"").c_str(), nullptr, nullptr, nullptr);
    }
    // The stamp is written only after every rebuild succeeded; otherwise the next call would take
    // an old index for current.
    if (rc == SQLITE_OK) {
        sqlite3_prepare_v2(Db, ("INSERT OR REPLACE INTO " + Schema + ".MSysOrvSettings (Name, Value) VALUES ('TextOrder', ?1)").c_str(),
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, stamp.data(), static_cast<int>(stamp.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(Db);
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK) {
        // ROLLBACK TO undoes the work but leaves the savepoint in place, so it must be released as
        // well. rc still holds the first error.
        sqlite3_exec(Db, "ROLLBACK TO jet_text_order; RELEASE jet_text_order", nullptr, nullptr, nullptr);
        return rc;
    }
    // Outside a transaction this release is the commit and can fail itself, so its result is
    // returned.
    return sqlite3_exec(Db, "RELEASE jet_text_order", nullptr, nullptr, nullptr);
}
