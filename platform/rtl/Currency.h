// Currency: a fixed-point amount counted in ten-thousandths.
//
// Invariant: the value is an exact 64-bit count of ten-thousandths; amounts
// never pass through floating point except through FromDouble/ToDouble, which a
// caller writes on purpose. Products and quotients that need more than four
// decimals are rounded to the nearest ten-thousandth, halves to even, and a
// result outside the 64-bit range raises EOverflow.
#pragma once

#include "SysUtils.h"

#include <compare>

// The platform's floating-point faults, raised by currency arithmetic.
class EOverflow : public Exception {
public:
    EOverflow();
};

class EZeroDivide : public Exception {
public:
    EZeroDivide();
};

class Currency {
public:
    static constexpr Int64 Scale = 10000;

    constexpr Currency() = default;
    // A whole number of units (no fraction).
    explicit Currency(Int64 whole);

    static constexpr Currency FromRaw(Int64 tenThousandths)
    {
        Currency c;
        c.FValue = tenThousandths;
        return c;
    }
    // Deliberate conversion: rounds to the nearest ten-thousandth, halves to even.
    static Currency FromDouble(double value);

    constexpr Int64 Raw() const { return FValue; }
    double ToDouble() const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(Currency other);
    Currency& operator/=(Currency other);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }
    friend Currency operator*(Currency a, Int64 factor);
    friend Currency operator*(Int64 factor, Currency a) { return a * factor; }
    friend Currency operator/(Currency a, Int64 divisor);

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    Int64 FValue = 0;
};

// The whole number nearest to the amount, halves to even (2.5 gives 2, 3.5 gives 4).
Int64 Round(Currency value);
