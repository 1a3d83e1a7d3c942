/*
 * Does the arithmetic of Currency on 128-bit intermediates, so that sums and products of two
 * 64-bit counts cannot overflow before they are checked. Results that need rounding go through
 * DivideRoundingHalfEven, and Checked then narrows them to 64 bits or throws EOverflow. FromDouble
 * takes its own path through the bits of the double.
 */
#include "Currency.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using Wide = __int128;

constexpr Wide MinValue = std::numeric_limits<Int64>::min();
constexpr Wide MaxValue = std::numeric_limits<Int64>::max();

// Both ends of the 64-bit range are accepted. The compound operators assign after this returns, so
// an amount keeps its old value when it throws.
Int64 Checked(Wide value)
{
    if (value < MinValue || value > MaxValue)
        throw EOverflow();
    return static_cast<Int64>(value);
}

// numerator / denominator to the nearest whole number, halves to even.
Wide DivideRoundingHalfEven(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        throw EZeroDivide();
    // Moves the sign to the numerator, so the remainder alone tells which way to round.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Division truncates toward zero, so rounding can only move away from zero. For 35000 / 10000
    // the quotient is 3 and twice the remainder equals 10000: a half, and 3 is odd, so the result
    // is 4. 25000 stays at 2.
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder == 0)
        return quotient;
    const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
    const int direction = remainder < 0 ? -1 : 1;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        quotient += direction;
    return quotient;
}

} // namespace

EOverflow::EOverflow() : Exception(u"Floating point overflow") {}

EZeroDivide::EZeroDivide() : Exception(u"Floating point division by zero") {}

Currency::Currency(Int64 whole) : FValue(Checked(static_cast<Wide>(whole) * Scale)) {}

Currency Currency::FromDouble(double value)
{
    // Exact and without floating-point arithmetic: a finite double is
    // mantissa * 2^exponent with a whole mantissa of at most 53 bits, so the
    // amount is mantissa * 10000 * 2^exponent ten-thousandths, and only the
    // final shift can leave a fraction to round (halves to even).
    std::uint64_t bits;
    // Copies the bits, since reading a double through an integer pointer is undefined behaviour.
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF)
        throw EOverflow(); // infinity or NaN
    int exponent = -1074;  // subnormals
    if (biased != 0) {
        // Normal numbers do not store their leading 1 bit. The bias of 1023 plus 52 fraction bits
        // gives 1075.
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    using Unsigned = unsigned __int128;
    const Unsigned scaled = static_cast<Unsigned>(mantissa) * Scale; // below 2^67
    // The negative side reaches one unit further, to 2^63.
    const Unsigned limit = negative ? Unsigned{1} << 63 : (Unsigned{1} << 63) - 1;
    Unsigned units = 0;
    if (exponent >= 0) {
        // Compares before shifting, because a shift could push the top bits out and hide the
        // overflow.
        if (scaled != 0 && (exponent >= 64 || scaled > (limit >> exponent)))
            throw EOverflow();
        units = scaled << exponent;
    } else if (-exponent < 68) { // from 68 bits on, scaled / 2^shift is below one half
        const int shift = -exponent;
        // For 0.03125 the shift is 57 and the exact amount is 312.5: units is 312, the remainder
        // equals half, and 312 is even, so it stays.
        units = scaled >> shift;
        const Unsigned remainder = scaled & ((Unsigned{1} << shift) - 1);
        const Unsigned half = Unsigned{1} << (shift - 1);
        if (remainder > half || (remainder == half && (units & 1) != 0))
            ++units;
    }
    if (units > limit)
        throw EOverflow();
    return FromRaw(negative ? static_cast<Int64>(-static_cast<Wide>(units)) : static_cast<Int64>(units));
}

double Currency::ToDouble() const
{
    // A count beyond 2^53 may not fit a double exactly, so large amounts can lose their last
    // digits here.
    return static_cast<double>(FValue) / Scale;
}

Currency Currency::operator-() const
{
    // Negating the smallest amount gives 2^63, which Checked rejects.
    return FromRaw(Checked(-static_cast<Wide>(FValue)));
}

Currency& Currency::operator+=(Currency other)
{
    FValue = Checked(static_cast<Wide>(FValue) + other.FValue);
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    FValue = Checked(static_cast<Wide>(FValue) - other.FValue);
    return *this;
}

Currency& Currency::operator*=(Currency other)
{
    // The raw product carries the scale twice, so one is divided out: 15 * 5000 = 75000 gives 7.5,
    // rounded to 8.
    FValue = Checked(DivideRoundingHalfEven(static_cast<Wide>(FValue) * other.FValue, Scale));
    return *this;
}

Currency& Currency::operator/=(Currency other)
{
    // The two scales would cancel, so the dividend is scaled first: 10 / 4 is 100000 * 10000 /
    // 40000 = 25000.
    FValue = Checked(DivideRoundingHalfEven(static_cast<Wide>(FValue) * Scale, other.FValue));
    return *this;
}

Currency operator*(Currency a, Int64 factor)
{
    // The factor has no scale, so the product is exact and needs no rounding.
    return Currency::FromRaw(Checked(static_cast<Wide>(a.FValue) * factor));
}

Currency operator/(Currency a, Int64 divisor)
{
    return Currency::FromRaw(Checked(DivideRoundingHalfEven(a.FValue, divisor)));
}

Int64 Round(Currency value)
{
    // Needs no range check, since dividing by 10000 only shrinks the count.
    return static_cast<Int64>(DivideRoundingHalfEven(value.Raw(), Currency::Scale));
}
