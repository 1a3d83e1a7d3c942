#include "Currency.h"

#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

constexpr Wide MinValue = std::numeric_limits<Int64>::min();
constexpr Wide MaxValue = std::numeric_limits<Int64>::max();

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
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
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
    // Scaled in extended precision so that a value such as 0.1 lands on 1000
    // exactly; nearbyint rounds halves to even in the default rounding mode.
    const long double scaled = std::nearbyint(static_cast<long double>(value) * Scale);
    if (!std::isfinite(scaled) || scaled < -9223372036854775808.0L || scaled >= 9223372036854775808.0L)
        throw EOverflow();
    return FromRaw(static_cast<Int64>(scaled));
}

double Currency::ToDouble() const
{
    return static_cast<double>(FValue) / Scale;
}

Currency Currency::operator-() const
{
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
    FValue = Checked(DivideRoundingHalfEven(static_cast<Wide>(FValue) * other.FValue, Scale));
    return *this;
}

Currency& Currency::operator/=(Currency other)
{
    FValue = Checked(DivideRoundingHalfEven(static_cast<Wide>(FValue) * Scale, other.FValue));
    return *this;
}

Currency operator*(Currency a, Int64 factor)
{
    return Currency::FromRaw(Checked(static_cast<Wide>(a.FValue) * factor));
}

Currency operator/(Currency a, Int64 divisor)
{
    return Currency::FromRaw(Checked(DivideRoundingHalfEven(a.FValue, divisor)));
}

Int64 Round(Currency value)
{
    return static_cast<Int64>(DivideRoundingHalfEven(value.Raw(), Currency::Scale));
}
