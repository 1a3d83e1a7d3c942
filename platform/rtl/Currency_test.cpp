/*
 * Checks the amounts by their raw counts of ten-thousandths, so that the comparisons themselves
 * involve no rounding. The tests cover exact arithmetic, ties in products, quotients and Round,
 * conversion from double, and the two exceptions.
 */
#include "Currency.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

Currency Raw(Int64 tenThousandths)
{
    return Currency::FromRaw(tenThousandths);
}

} // namespace

TEST(Currency, ArithmeticIsExactInTenThousandths)
{
    // 0.1 + 0.2 is exactly 0.3, unlike in floating point.
    EXPECT_EQ(Raw(1000) + Raw(2000), Raw(3000));
    // Seven units are 70000 ten-thousandths, so one less is 69999.
    EXPECT_EQ(Currency(7) - Raw(1), Raw(69999));
    EXPECT_EQ(-Raw(5), Raw(-5));
    EXPECT_EQ(Raw(12345) * 3, Raw(37035));
    EXPECT_EQ(Currency(10) / Currency(4), Raw(25000));
    EXPECT_LT(Raw(-1), Raw(0));
    // Each 0.1 becomes exactly 1000 before it is added, so ten of them give 10000 with no drift.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency(1));
}

TEST(Currency, ProductsAndQuotientsRoundHalvesToEven)
{
    // The operands and the product are raw counts, so the true product is a * b / 10000.
    struct Case { Int64 a, b, product; };
    const Case products[] = {
        {5, 5000, 2},      // 0.0005 * 0.5 = 0.00025 -> 0.0002
        {15, 5000, 8},     // 0.0015 * 0.5 = 0.00075 -> 0.0008
        {-5, 5000, -2},    // symmetric for negatives
        {-15, 5000, -8},
        {33333, 30000, 99999}, // 3.3333 * 3 exactly
        {1, 1, 0},         // 0.00000001 -> 0
    };
    for (const Case& c : products)
        EXPECT_EQ((Raw(c.a) * Raw(c.b)).Raw(), c.product) << c.a << " * " << c.b;
    // One third is 3333.33 ten-thousandths and two thirds are 6666.67. Neither is a tie, so plain
    // nearest rounding decides.
    EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
    EXPECT_EQ((Currency(2) / Currency(3)).Raw(), 6667);
    EXPECT_EQ((Raw(1) / 2).Raw(), 0);  // 0.00005 -> 0
    EXPECT_EQ((Raw(3) / 2).Raw(), 2);  // 0.00015 -> 0.0002
}

TEST(Currency, RoundGivesTheNearestWholeNumberHalvesToEven)
{
    struct Case { Int64 raw, rounded; };
    // 24999 and 25001 lie just beside the tie at 25000 and show that the even rule applies to
    // exact halves alone. -5000 is a tie between 0 and -1 and goes to 0.
    const Case cases[] = {{25000, 2}, {35000, 4}, {-25000, -2}, {-35000, -4}, {24999, 2}, {25001, 3}, {-5000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Round(Raw(c.raw)), c.rounded) << c.raw;
}

TEST(Currency, DoubleConversionRoundsTheExactBinaryValueHalvesToEven)
{
    // Each double is rounded by its exact value: a decimal text that lies
    // just below a half in binary rounds down, one just above rounds up, and
    // only exact binary halves go to the even neighbour.
    struct Case { double value; Int64 raw; };
    // The comments give the exact product of the stored double and 10000, which decides the
    // rounding, not the decimal text in the source.
    const Case cases[] = {
        {0.1, 1000},                  // 1000.0000000000000555
        {1.23456, 12346},             // 12345.6000000000001
        {0.03125, 312},               // 1/32: exactly 312.5, to even
        {0.09375, 938},               // 3/32: exactly 937.5, to even
        {-0.03125, -312},
        {-0.09375, -938},
        {-2.5, -25000},
        {1.00005, 10001},             // 10000.5000000000011: above the half
        {0.12345, 1235},              // 1234.5000000000000417
        {0.00015, 1},                 // 1.4999999999999998686: below the half
        {19.99995, 199999},           // 199999.49999999998340
        {0.00005, 1},                 // 0.50000000000000002396
        {4.9999999999999996e-05, 0},  // 0.49999999999999995620
        {0.7, 7000},                  // 6999.9999999999995559
        {1234567.89, 12345678900},
        {922337203685477.5, 9223372036854775000},
        {-922337203685477.5, -9223372036854775000},
        {0.0, 0},
        {-0.0, 0},
        {5e-324, 0},                  // the smallest subnormal
        {450359962737.0496, 4503599627370496}, // 4503599627370496.2158
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
    // Compared with a small tolerance, because 1.2345 has no exact binary form.
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);

    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency(1));

    // At this size doubles are 0.125 apart, so 922337203685477.625 is the next one after the
    // largest value accepted above. Infinities and NaN raise the same exception as amounts that
    // are too large.
    const double outside[] = {1e20, -1e20, 4503599627370496.0, 922337203685477.625, -922337203685477.625,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()};
    for (double value : outside)
        EXPECT_THROW(Currency::FromDouble(value), EOverflow) << value;
}

TEST(Currency, OverflowAndDivisionByZeroRaise)
{
    // The largest count, so adding a single ten-thousandth already leaves the range.
    const Currency largest = Raw(std::numeric_limits<Int64>::max());
    EXPECT_THROW(largest + Raw(1), EOverflow);
    EXPECT_THROW(largest * Currency(2), EOverflow);
    // The number itself fits 64 bits; scaling it by 10000 does not.
    EXPECT_THROW(static_cast<void>(Currency(std::numeric_limits<Int64>::max())), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
    // The constructor from a whole number is explicit, so a plain 0 selects the division by Int64.
    // Both divisions must raise the same exception.
    EXPECT_THROW(Currency(1) / 0, EZeroDivide);
}
