/*
 * Turns floating-point and currency values into text and reads such text back. On the way out a
 * number becomes a TDecimal once, and rounding, grouping and layout then work on its decimal
 * digits. Two routes lead from there: FloatText for the fixed set of formats, and Sections,
 * Measure and Render for a FormatFloat picture. Both write a minus sign only after rounding, since
 * a small negative value may have become zero by then. Overloads without settings use the global
 * FormatSettings.
 */
#include "FloatFormat.h"

#include "SysUtils.h"
#include "UnicodeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int DoubleDigits = 18;
constexpr int CurrencyDigits = 19;

// A value as decimal digits: 0.Digits x 10^Exponent. Digits holds no leading
// or trailing zeros and is empty for zero.
struct TDecimal {
    bool Negative = false;
    // 1234.5 is held as "12345" with Exponent 4, and 0.05 as "5" with Exponent -1.
    std::string Digits;
    int Exponent = 0;
    const char16_t* Special = nullptr; // "NAN", "INF" or "-INF" for a non-finite double
};

// Dropping zeros on the right leaves the value alone, so Exponent stays put: "1200" with Exponent
// 4 becomes "12" with Exponent 4, still 1200.
void StripTrailingZeros(TDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Exponent = 0;
}

TDecimal FromDouble(double value)
{
    TDecimal d;
    if (std::isnan(value)) {
        d.Special = u"NAN";
        return d;
    }
    if (std::isinf(value)) {
        d.Special = value < 0 ? u"-INF" : u"INF";
        return d;
    }
    d.Negative = std::signbit(value);
    if (value == 0) {
        d.Negative = false;
        return d;
    }
    // "d.ddddddddddddddddde+XX": 18 significant digits, rounded correctly.
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                      DoubleDigits - 1);
    const std::string_view written(text, result.ptr - text);
    const auto e = written.find('e');
    d.Digits.push_back(written[0]);
    d.Digits.append(written.substr(2, e - 2));
    int exponent = 0;
    // from_chars reads a minus sign but refuses a plus, so only the plus is skipped.
    std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(), exponent);
    // The text has one digit before the point and TDecimal has none, hence one more: 1234.5 is
    // written with e+03 and gets Exponent 4.
    d.Exponent = exponent + 1;
    StripTrailingZeros(d);
    return d;
}

TDecimal FromCurrency(Currency value)
{
    TDecimal d;
    const Int64 raw = value.Raw();
    d.Negative = raw < 0;
    // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude has no
    // positive Int64.
    const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    if (magnitude == 0) {
        d.Negative = false;
        return d;
    }
    d.Digits = std::to_string(magnitude);
    // Raw counts ten-thousandths, so the last four digits are decimals: 12345 has five digits and
    // Exponent 1, which is 1.2345, and 50 has Exponent -2, which is 0.005.
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    StripTrailingZeros(d);
    return d;
}

// Keeps at most `keep` significant digits, rounding halves away from zero.
void RoundDigits(TDecimal& d, int keep)
{
    if (d.Digits.empty() || static_cast<int>(d.Digits.size()) <= keep)
        return;
    // The first digit lies beyond the one that decides the rounding, so the value cannot round up:
    // 0.0004 with two decimals has Exponent -3 and keep -1.
    if (keep < 0) {
        d.Digits.clear();
        StripTrailingZeros(d);
        return;
    }
    // With keep 0 the first digit decides and none is left to raise, so the carry makes a new one:
    // 0.5 without decimals becomes "1" with Exponent 1.
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9')
            d.Digits[i--] = '0';
        // Only nines were kept. 999.999 kept to five digits goes from "99999" to "00000" and then
        // "100000" with Exponent 4, which is 1000 once stripped.
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[i];
        }
    }
    StripTrailingZeros(d);
}

void RoundToDecimals(TDecimal& d, int precision, int decimals)
{
    // Exponent counts the integer digits, so adding the decimals gives the digits to keep:
    // 1234.5678 with two decimals keeps 4 + 2 and becomes 1234.57. For small values the sum can be
    // zero or negative, which RoundDigits handles.
    RoundDigits(d, std::min(precision, d.Exponent + decimals));
}

// Empty for a value below 1, so callers decide whether a "0" stands there. Zeros stripped from
// Digits are put back up to the point: "1" with Exponent 3 gives "100".
std::string IntegerDigits(const TDecimal& d)
{
    if (d.Exponent <= 0)
        return {};
    std::string digits = d.Digits.substr(0, d.Exponent);
    digits.resize(d.Exponent, '0');
    return digits;
}

// The first `count` digits after the decimal point.
std::string FractionDigits(const TDecimal& d, int count)
{
    std::string digits;
    for (int i = 0; i < count; ++i) {
        // Negative for the zeros between the point and the first digit, past the end for stripped
        // ones. For 0.05 three places read indexes -1, 0 and 1 and give "050".
        const int index = d.Exponent + i;
        digits.push_back(index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[index] : '0');
    }
    return digits;
}

WideString Widen(const std::string& ascii)
{
    return WideString(ascii.begin(), ascii.end());
}

WideString Grouped(const std::string& digits, WideChar separator)
{
    WideString text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts from the right: "1234567" gets a separator before index 1, with six digits left,
        // and before index 4, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.push_back(separator);
        text.push_back(digits[i]);
    }
    return text;
}

WideString ExponentText(int exponent, int minDigits, bool alwaysSign)
{
    WideString text;
    if (exponent < 0)
        text.push_back(u'-');
    else if (alwaysSign)
        text.push_back(u'+');
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    return text + Widen(digits);
}

// Expects the TDecimal after rounding, so that -0.004 with two decimals is written "0.00" without
// a sign.
WideString Signed(const TDecimal& d, WideString text)
{
    return d.Negative && !d.Digits.empty() ? u"-" + text : text;
}

WideString GeneralText(TDecimal d, int precision, int digits, const TFormatSettings& settings)
{
    RoundDigits(d, precision);
    if (d.Digits.empty())
        return u"0";
    // Tested after rounding, because a carry can cross the limit: with precision 2, 9.99 becomes
    // "10" but 99.9 becomes 100, has Exponent 3 and is written "1E2". The lower bound is -4
    // because 0.00001 is 0.1 x 10^-4.
    if (d.Exponent <= precision && d.Exponent >= -4) {
        std::string integer = IntegerDigits(d);
        WideString text = integer.empty() ? u"0" : Widen(integer);
        const int fraction = static_cast<int>(d.Digits.size()) - d.Exponent;
        if (fraction > 0)
            text += settings.DecimalSeparator + Widen(FractionDigits(d, fraction));
        return Signed(d, text);
    }
    WideString text(1, d.Digits[0]);
    if (d.Digits.size() > 1)
        text += settings.DecimalSeparator + Widen(d.Digits.substr(1));
    return Signed(d, text + u"E" + ExponentText(d.Exponent - 1, digits, false));
}

WideString ExponentFormText(TDecimal d, int precision, int digits, const TFormatSettings& settings)
{
    RoundDigits(d, precision);
    std::string mantissa = d.Digits;
    // Puts back stripped zeros and supplies all the digits of a zero value. mantissa[0] exists
    // because FloatText raises the precision to at least 1.
    mantissa.resize(precision, '0');
    WideString text(1, mantissa[0]);
    if (precision > 1)
        text += settings.DecimalSeparator + Widen(mantissa.substr(1));
    // Zero has Exponent 0 and would otherwise be written with an exponent of -1.
    const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
    return Signed(d, text + u"E" + ExponentText(exponent, digits, true));
}

WideString FloatText(const TDecimal& value, TFloatFormat format, int precision, int digits, int maxPrecision,
                     const TFormatSettings& settings)
{
    if (value.Special)
        return value.Special;
    // Callers may ask for more than the value holds, as TFormatter does with 19 for a double.
    precision = std::clamp(precision, 1, maxPrecision);
    switch (format) {
    case ffGeneral:
        return GeneralText(value, precision, std::clamp(digits, 0, 4), settings);
    case ffExponent:
        return ExponentFormText(value, precision, std::clamp(digits, 0, 4), settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // With more integer digits than the precision allows, fixed form would show zeros in place
        // of real digits. 1234.5678 at precision 3 has Exponent 4 and is written "1.23E3".
        if (value.Exponent > precision)
            return GeneralText(value, precision, 0, settings);
        TDecimal d = value;
        RoundToDecimals(d, precision, digits);
        const std::string integer = IntegerDigits(d);
        WideString text = u"0";
        if (!integer.empty())
            text = format == ffFixed ? Widen(integer) : Grouped(integer, settings.ThousandSeparator);
        if (digits > 0)
            text += settings.DecimalSeparator + Widen(FractionDigits(d, digits));
        if (format != ffCurrency)
            return Signed(d, text);
        // The layout adds the minus or the parentheses, so the text goes in unsigned. An amount
        // that rounded to zero takes the positive layout.
        return CurrencyLayout(text, settings.CurrencyString, d.Negative && !d.Digits.empty(),
                              settings.CurrencyFormat, settings.NegCurrFormat);
    }
    }
    return {};
}

// One section of a FormatFloat picture, measured.
struct TPicture {
    WideStringView Text;
    int IntegerPlaces = 0;
    // Counted from the first "0" to the point: "#,##0" has four integer places but needs one
    // digit.
    int MinIntegerDigits = 0;
    int DecimalPlaces = 0;
    // The place of the last "0" after the point, 1 for "0.0#" and 2 for "0.#0"; zeros ending the
    // fraction beyond it are dropped.
    int MinDecimalDigits = 0;
    bool Thousands = false;
    bool Scientific = false;
    int ExponentDigits = 0;
};

bool IsQuote(WideChar c)
{
    return c == u'\'' || c == u'"';
}

bool IsExponentAt(WideStringView text, std::size_t i)
{
    return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() &&
           (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// Runs before Render, which must know where to round and how many integer digits the first place
// takes before it writes anything. Quoted text is passed over, and a quote that is not closed runs
// to the end.
TPicture Measure(WideStringView text)
{
    TPicture picture;
    picture.Text = text;
    bool afterPoint = false;
    int firstIntegerZero = -1;
    WideChar quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const WideChar c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++picture.DecimalPlaces;
                if (c == u'0')
                    picture.MinDecimalDigits = picture.DecimalPlaces;
            } else {
                if (c == u'0' && firstIntegerZero < 0)
                    firstIntegerZero = picture.IntegerPlaces;
                ++picture.IntegerPlaces;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                picture.Thousands = true;
        } else if (!picture.Scientific && IsExponentAt(text, i)) {
            picture.Scientific = true;
            i += 2;
            while (i < text.size() && text[i] == u'0') {
                ++picture.ExponentDigits;
                ++i;
            }
            // The inner loop stopped one past the exponent and the outer loop steps on again, so
            // without this a character would be missed.
            --i;
            afterPoint = true; // digit places after the exponent are not the number's
        }
    }
    if (firstIntegerZero >= 0)
        picture.MinIntegerDigits = picture.IntegerPlaces - firstIntegerZero;
    return picture;
}

// Splits at the first two semicolons outside quotes; later ones stay in the third section as text.
// The views point into format, which must outlive them. There is at least one entry, possibly
// empty, so sections[0] can be used as the fallback.
std::vector<WideStringView> Sections(WideStringView format)
{
    std::vector<WideStringView> sections;
    std::size_t start = 0;
    WideChar quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (quote) {
            if (format[i] == quote)
                quote = 0;
        } else if (IsQuote(format[i])) {
            quote = format[i];
        } else if (format[i] == u';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// Writes a value (already without sign when its section carries none) through a picture.
WideString Render(const TPicture& picture, TDecimal d, bool withSign, const TFormatSettings& settings)
{
    std::string integer;
    std::string fraction;
    int exponent = 0;
    if (picture.Scientific) {
        const int integerPlaces = std::max(picture.IntegerPlaces, 1);
        // A scientific picture fixes the number of digits shown. "00.0E+00" shows 2 + 1: 12345 is
        // cut to "123" and its exponent is 5 - 2 = 3, giving "12.3E+03".
        RoundDigits(d, integerPlaces + picture.DecimalPlaces);
        if (!d.Digits.empty())
            exponent = d.Exponent - integerPlaces;
        std::string digits = d.Digits;
        digits.resize(integerPlaces + picture.DecimalPlaces, '0');
        integer = digits.substr(0, integerPlaces);
        fraction = digits.substr(integerPlaces);
        // A nonzero value has no leading zeros here, so this affects only zero.
        while (!integer.empty() && integer[0] == '0' && static_cast<int>(integer.size()) > picture.MinIntegerDigits)
            integer.erase(0, 1);
    } else {
        RoundToDecimals(d, CurrencyDigits, picture.DecimalPlaces);
        integer = IntegerDigits(d);
        fraction = FractionDigits(d, picture.DecimalPlaces);
        if (static_cast<int>(integer.size()) < picture.MinIntegerDigits)
            integer.insert(0, picture.MinIntegerDigits - integer.size(), '0');
    }
    while (static_cast<int>(fraction.size()) > picture.MinDecimalDigits && fraction.back() == '0')
        fraction.pop_back();

    WideString out;
    if (withSign && d.Negative && !d.Digits.empty())
        out.push_back(u'-');
    const WideStringView text = picture.Text;
    const int count = static_cast<int>(integer.size());
    const int offset = count - picture.IntegerPlaces; // integer digits beyond the places go to the first one
    auto emitInteger = [&](int index) {
        out.push_back(integer[index]);
        // Separators depend on the digits still to come, not on where the comma stands in the
        // picture.
        const int remaining = count - 1 - index;
        if (picture.Thousands && remaining > 0 && remaining % 3 == 0)
            out.push_back(settings.ThousandSeparator);
    };
    enum { InInteger, InFraction, AfterExponent } part = InInteger;
    int integerPlace = 0;
    int decimalPlace = 0;
    WideChar quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const WideChar c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (part == InInteger) {
                // The first place writes the surplus digits along with its own: 12345 in "0-00"
                // has offset 2, so it writes "123" and the result is "123-45". With fewer digits
                // than places the offset is negative and the leading places write nothing.
                const int from = integerPlace == 0 ? 0 : offset + integerPlace;
                for (int k = std::max(from, 0); k <= offset + integerPlace; ++k)
                    emitInteger(k);
                ++integerPlace;
            } else if (part == InFraction) {
                if (decimalPlace < static_cast<int>(fraction.size()))
                    out.push_back(fraction[decimalPlace]);
                ++decimalPlace;
            }
        } else if (c == u'.' && part == InInteger) {
            // No place has written the integer digits yet, so they go out at the point: ".00"
            // writes 12.3 as "12.30".
            if (picture.IntegerPlaces == 0)
                for (int k = 0; k < count; ++k)
                    emitInteger(k);
            // A fraction trimmed to nothing takes its separator with it: "0.##" writes 1 as "1".
            if (!fraction.empty())
                out.push_back(settings.DecimalSeparator);
            part = InFraction;
        } else if (c == u',' && part == InInteger) {
            // the separators follow the digits themselves
        } else if (picture.Scientific && part != AfterExponent && IsExponentAt(text, i)) {
            out.push_back(c);
            out += ExponentText(exponent, picture.ExponentDigits, text[i + 1] == u'+');
            for (i += 2; i < text.size() && text[i] == u'0';)
                ++i;
            --i;
            part = AfterExponent;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Checks the grammar itself while copying the text to ASCII with "." as the point, so from_chars
// meets neither words such as "inf" nor thousand separators. The sign is kept apart because
// from_chars refuses a plus.
bool ParseFloat(const WideString& text, const TFormatSettings& settings, double& value)
{
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;
    std::string ascii;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    bool digits = false;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, digits = true)
        ascii.push_back(static_cast<char>(text[i]));
    if (i < end && text[i] == settings.DecimalSeparator) {
        ascii.push_back('.');
        for (++i; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, digits = true)
            ascii.push_back(static_cast<char>(text[i]));
    }
    // A digit on either side of the separator is enough: ".25" and "5." pass, a lone separator
    // fails.
    if (!digits)
        return false;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ascii.push_back('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(static_cast<char>(text[i++]));
        bool exponentDigits = false;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, exponentDigits = true)
            ascii.push_back(static_cast<char>(text[i]));
        if (!exponentDigits)
            return false;
    }
    if (i != end)
        return false;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A number too large for a double, such as 1e999, is refused and not returned as infinity.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size() || std::isinf(value))
        return false;
    if (negative)
        value = -value;
    return true;
}

} // namespace

WideString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

WideString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    return FloatText(FromDouble(value), format, precision, digits, DoubleDigits, settings);
}

WideString FloatToStrF(Currency value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    return FloatText(FromCurrency(value), format, precision, digits, CurrencyDigits, settings);
}

WideString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings);
}

WideString FloatToStr(double value, const TFormatSettings& settings)
{
    // Fifteen digits leave out the binary residue, so 0.1 + 0.2 gives "0.3".
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

WideString CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings);
}

WideString CurrToStr(Currency value, const TFormatSettings& settings)
{
    return FloatToStrF(value, ffGeneral, CurrencyDigits, 0, settings);
}

WideString FormatFloat(const WideString& format, double value)
{
    return FormatFloat(format, value, FormatSettings);
}

WideString FormatFloat(const WideString& format, double value, const TFormatSettings& settings)
{
    const TDecimal d = FromDouble(value);
    if (format.empty() || d.Special)
        return FloatText(d, ffGeneral, 15, 0, DoubleDigits, settings);
    const std::vector<WideStringView> sections = Sections(format);
    auto section = [&](std::size_t index) {
        return index < sections.size() && !sections[index].empty() ? sections[index] : sections[0];
    };
    // A negative section shows the sign in its own way, as "(0.00)" does, so Render then leaves
    // out the minus. In "0.00;;'zero'" that section is empty, and -2 goes through the first one as
    // "-2.00".
    const bool ownNegativeSection = d.Negative && sections.size() > 1 && !sections[1].empty();
    const bool zeroSection = sections.size() > 2 && !sections[2].empty();
    const TPicture picture = Measure(section(ownNegativeSection ? 1 : 0));
    // A value that the picture rounds to zero is written by the zero section.
    TDecimal rounded = d;
    // A scientific picture keeps at least one significant digit, so it cannot round a nonzero
    // value to zero.
    if (!picture.Scientific)
        RoundToDecimals(rounded, CurrencyDigits, picture.DecimalPlaces);
    if (zeroSection && rounded.Digits.empty())
        return Render(Measure(sections[2]), TDecimal{}, false, settings);
    return Render(picture, d, !ownNegativeSection, settings);
}

double StrToFloat(const WideString& text)
{
    return StrToFloat(text, FormatSettings);
}

double StrToFloat(const WideString& text, const TFormatSettings& settings)
{
    double value = 0;
    if (!ParseFloat(text, settings, value))
        throw EConvertError(u"'" + text + u"' is not a valid floating point value");
    return value;
}

WideString CurrencyLayout(WideStringView amount, WideStringView symbol, bool negative, int positiveFormat,
                          int negativeFormat)
{
    // '$' stands for the symbol and '1' for the amount.
    static const char16_t* const Positive[] = {u"$1", u"1$", u"$ 1", u"1 $"};
    // The amount arrives unsigned and the layout adds the sign: number 8 turns "1.234,50" and "€"
    // into "-1.234,50 €".
    static const char16_t* const Negative[] = {u"($1)", u"-$1",  u"$-1",  u"$1-",  u"(1$)", u"-1$",
                                               u"1-$",  u"1$-",  u"-1 $", u"-$ 1", u"1 $-", u"$ 1-",
                                               u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};
    const char16_t* pattern = negative ? (negativeFormat >= 0 && negativeFormat < 16 ? Negative[negativeFormat] : Negative[0])
                                       : (positiveFormat >= 0 && positiveFormat < 4 ? Positive[positiveFormat] : Positive[0]);
    WideString text;
    // Only the pattern is scanned, so a "$" or "1" inside the symbol or the amount is copied and
    // not replaced again.
    for (const char16_t* p = pattern; *p; ++p) {
        if (*p == u'$')
            text += symbol;
        else if (*p == u'1')
            text += amount;
        else
            text.push_back(*p);
    }
    return text;
}
