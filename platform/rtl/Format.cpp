/*
 * Expands "%" specifiers in a format string with values from an argument array. The public
 * overloads all end in TFormatter::Run, which copies plain text and hands each specifier to
 * Specifier; that reads the index, width and precision, fetches the argument, converts it by type
 * letter and pads the result. The position in the format and the next argument index are shared by
 * these methods, so the order in which they read matters. Any mismatch between letter and argument
 * raises EConvertError.
 */
#include "Format.h"

#include "CodePages.h"
#include "FloatFormat.h"
#include "IntegerText.h"
#include "SysUtils.h"

#include <cstdint>
#include <optional>

namespace {

// Index, width and precision have at most this many digits.
constexpr int MaxNumberDigits = 6;

// Serves a single Run, since the argument index is not reset. It holds a view of the format and a
// reference to the settings, so both must outlive it.
class TFormatter {
public:
    TFormatter(WideStringView format, TVarRecs args, const TFormatSettings& settings)
        : FFormat(format), FArgs(args), FSettings(settings)
    {
    }

    WideString Run()
    {
        WideString out;
        std::size_t i = 0;
        while (i < FFormat.size()) {
            const WideChar c = FFormat[i];
            // A "%" that ends the format has nothing to introduce and is copied as text.
            if (c != u'%' || i + 1 == FFormat.size()) {
                out.push_back(c);
                ++i;
            } else if (FFormat[i + 1] == u'%') {
                out.push_back(u'%');
                i += 2;
            } else if (FFormat[i + 1] == u' ') {
                out += u"% ";
                i += 2;
            } else {
                // Specifier starts behind the "%" and leaves FPos behind the type letter, where
                // plain text resumes.
                FPos = i + 1;
                out += Specifier();
                i = FPos;
            }
        }
        return out;
    }

private:
    WideStringView FFormat;
    TVarRecs FArgs;
    const TFormatSettings& FSettings;
    std::size_t FPos = 0;
    std::size_t FArgIndex = 0;

    [[noreturn]] void Invalid() const
    {
        throw EConvertError(u"Format '" + WideString(FFormat) + u"' invalid or incompatible with argument");
    }

    // Gives 0 at the end of the format, which matches no digit, sign or letter, so callers need no
    // length check.
    WideChar Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : WideChar(0); }

    const TVarRec& NextArg()
    {
        // Also catches an explicit index that points past the last argument.
        if (FArgIndex >= FArgs.size())
            throw EConvertError(u"No argument for format '" + WideString(FFormat) + u"'");
        return FArgs[FArgIndex++];
    }

    // Digits or "*" (the next argument, an integer); nothing when neither stands here.
    std::optional<Int64> Number()
    {
        // The star takes its argument before the value does: "%*d" reads the width first and the
        // number second.
        if (Peek() == u'*') {
            ++FPos;
            const TVarRec& arg = NextArg();
            if (arg.VType() != vtInteger && arg.VType() != vtInt64)
                Invalid();
            return arg.AsInteger();
        }
        if (Peek() < u'0' || Peek() > u'9')
            return std::nullopt;
        Int64 value = 0;
        int digits = 0;
        for (; Peek() >= u'0' && Peek() <= u'9'; ++FPos) {
            // Stopping at six digits keeps the value at 999999 or less.
            if (++digits > MaxNumberDigits)
                Invalid();
            value = value * 10 + (Peek() - u'0');
        }
        return value;
    }

    WideString Specifier()
    {
        // This number may be an index or a width, and only a following ":" tells which. "%2:8d"
        // takes argument 2 with width 8, while "%8d" has just a width.
        std::optional<Int64> width = Number();
        if (Peek() == u':') {
            ++FPos;
            if (!width || *width < 0)
                Invalid();
            // Later specifiers carry on from here: after "%1:s" a plain "%s" takes argument 2.
            FArgIndex = static_cast<std::size_t>(*width);
            width.reset();
        }
        bool leftJustify = false;
        if (!width && Peek() == u'-') {
            leftJustify = true;
            ++FPos;
        }
        if (!width)
            width = Number();
        std::optional<Int64> precision;
        if (Peek() == u'.') {
            ++FPos;
            precision = Number();
            if (!precision)
                Invalid();
            // A negative precision can come only from "*" and counts as none given.
            if (*precision < 0)
                precision.reset();
        }
        const WideChar type = Peek();
        if (type == 0)
            Invalid();
        ++FPos;
        const WideChar lower = type >= u'A' && type <= u'Z' ? static_cast<WideChar>(type + (u'a' - u'A')) : type;
        // NextArgFor checks the letter before it takes an argument, so an unknown letter is
        // reported as an invalid format even when no arguments are left.
        WideString text = Convert(lower, precision, NextArgFor(type));
        // Width is a minimum: longer text is not cut, and a negative width from "*" adds nothing.
        const Int64 padding = width && *width > static_cast<Int64>(text.size()) ? *width - text.size() : 0;
        if (padding > 0)
            text.insert(leftJustify ? text.size() : 0, static_cast<std::size_t>(padding), u' ');
        return text;
    }

    const TVarRec& NextArgFor(WideChar type)
    {
        static constexpr WideStringView Types = u"duxefgmnpsDUXEFGMNPS";
        if (Types.find(type) == WideStringView::npos)
            Invalid();
        return NextArg();
    }

    WideString Convert(WideChar type, std::optional<Int64> precision, const TVarRec& arg)
    {
        switch (type) {
        case u'd':
        case u'u':
        case u'x':
            return IntegerText(type, precision, arg);
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm':
            return FloatText(type, precision, arg);
        case u'p':
            if (arg.VType() != vtPointer)
                Invalid();
            return IntToHex(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(arg.AsPointer())),
                            static_cast<int>(sizeof(void*) * 2));
        // Only "s" gets here, as NextArgFor has refused letters outside its list.
        default:
            return StringText(precision, arg);
        }
    }

    WideString IntegerText(WideChar type, std::optional<Int64> precision, const TVarRec& arg)
    {
        if (arg.VType() != vtInteger && arg.VType() != vtInt64)
            Invalid();
        // A 32-bit argument must not be widened with its sign for "u" and "x": -1 gives 4294967295
        // and not 18446744073709551615.
        const bool narrow = arg.VType() == vtInteger;
        const Int64 value = arg.AsInteger();
        WideString digits;
        bool negative = false;
        if (type == u'd') {
            digits = IntToStr(value);
            negative = value < 0;
            // The sign is set aside so that zeros can go between it and the digits: -5 with "%.3d"
            // gives "-005".
            if (negative)
                digits.erase(0, 1);
        } else if (type == u'u') {
            const std::uint64_t bits = narrow ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
            // Builds the digits from the last one and tests after writing, so zero still yields
            // "0".
            for (std::uint64_t rest = bits;; rest /= 10) {
                digits.insert(digits.begin(), static_cast<WideChar>(u'0' + rest % 10));
                if (rest < 10)
                    break;
            }
        } else {
            digits = IntToHex(narrow ? static_cast<Int64>(static_cast<std::uint32_t>(value)) : value, 0);
        }
        if (precision && *precision > static_cast<Int64>(digits.size()))
            digits.insert(0, static_cast<std::size_t>(*precision - digits.size()), u'0');
        return negative ? u"-" + digits : digits;
    }

    WideString FloatText(WideChar type, std::optional<Int64> precision, const TVarRec& arg)
    {
        // Integers are not converted: "%f" with an integer argument raises the error.
        if (arg.VType() != vtExtended && arg.VType() != vtCurrency)
            Invalid();
        TFloatFormat format = ffGeneral;
        int significant = 15;
        int digits = 0;
        // Precision means significant digits for "e" and "g", but decimals for "f", "n" and "m".
        // Without one, "m" takes the decimals from the settings and the other two use 2.
        switch (type) {
        case u'e':
            format = ffExponent;
            significant = precision ? static_cast<int>(*precision) : 15;
            digits = 3;
            break;
        case u'g':
            significant = precision ? static_cast<int>(*precision) : 15;
            break;
        default:
            format = type == u'f' ? ffFixed : type == u'n' ? ffNumber : ffCurrency;
            significant = 19; // clamped to what the value holds
            if (precision)
                digits = static_cast<int>(*precision);
            else
                digits = format == ffCurrency ? FSettings.CurrencyDecimals : 2;
            break;
        }
        // Kept apart so that a currency amount does not pass through a double.
        if (arg.VType() == vtCurrency)
            return FloatToStrF(arg.AsCurrency(), format, significant, digits, FSettings);
        return FloatToStrF(arg.AsExtended(), format, significant, digits, FSettings);
    }

    WideString StringText(std::optional<Int64> precision, const TVarRec& arg)
    {
        WideString text;
        switch (arg.VType()) {
        case vtWideString:
            text = arg.AsWideString();
            break;
        case vtAnsiString:
            // Decoded before the cut below, so precision counts UTF-16 units and not bytes.
            text = SystemBytesToWide(arg.AsAnsiString());
            break;
        case vtChar:
            text = SystemBytesToWide(std::string(1, static_cast<char>(arg.AsInteger())));
            break;
        case vtWideChar:
            text = WideString(1, static_cast<WideChar>(arg.AsInteger()));
            break;
        default:
            Invalid();
        }
        // For strings precision is a maximum: "%.3s" writes "abcdef" as "abc".
        if (precision && *precision < static_cast<Int64>(text.size()))
            text.resize(static_cast<std::size_t>(*precision));
        return text;
    }
};

} // namespace

WideString Format(const WideString& format, std::initializer_list<TVarRec> args)
{
    return Format(format, TVarRecs(args.begin(), args.size()), FormatSettings);
}

WideString Format(const WideString& format, std::initializer_list<TVarRec> args, const TFormatSettings& settings)
{
    return Format(format, TVarRecs(args.begin(), args.size()), settings);
}

WideString Format(const WideString& format, TVarRecs args, const TFormatSettings& settings)
{
    return TFormatter(format, args, settings).Run();
}

AnsiString Format(const AnsiString& format, TVarRecs args, const TFormatSettings& settings)
{
    // The formatter only views the converted format, which lasts until this statement ends, so Run
    // has to be called within it.
    const WideString text = TFormatter(SystemBytesToWide(format), args, settings).Run();
    return EncodeCodePage(SystemCodePage(), text)->Bytes;
}
