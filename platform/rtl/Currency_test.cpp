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
    EXPECT_EQ(Currency(7) - Raw(1), Raw(69999));
    EXPECT_EQ(-Raw(5), Raw(-5));
    EXPECT_EQ(Raw(12345) * 3, Raw(37035));
    EXPECT_EQ(Currency(10) / Currency(4), Raw(25000));
    EXPECT_LT(Raw(-1), Raw(0));
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency(1));
}

TEST(Currency, ProductsAndQuotientsRoundHalvesToEven)
{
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
    EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
    EXPECT_EQ((Currency(2) / Currency(3)).Raw(), 6667);
    EXPECT_EQ((Raw(1) / 2).Raw(), 0);  // 0.00005 -> 0
    EXPECT_EQ((Raw(3) / 2).Raw(), 2);  // 0.00015 -> 0.0002
}

TEST(Currency, RoundGivesTheNearestWholeNumberHalvesToEven)
{
    struct Case { Int64 raw, rounded; };
    const Case cases[] = {{25000, 2}, {35000, 4}, {-25000, -2}, {-35000, -4}, {24999, 2}, {25001, 3}, {-5000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Round(Raw(c.raw)), c.rounded) << c.raw;
}

TEST(Currency, DoubleConversionIsDeliberateAndRoundsHalvesToEven)
{
    EXPECT_EQ(Currency::FromDouble(1.23456).Raw(), 12346);
    // 1/32 and 3/32 are exact binary halves of a ten-thousandth.
    EXPECT_EQ(Currency::FromDouble(0.03125).Raw(), 312);
    EXPECT_EQ(Currency::FromDouble(0.09375).Raw(), 938);
    EXPECT_EQ(Currency::FromDouble(-2.5).Raw(), -25000);
    EXPECT_DOUBLE_EQ(Raw(12345).ToDouble(), 1.2345);
    EXPECT_THROW(Currency::FromDouble(1e20), EOverflow);
}

TEST(Currency, OverflowAndDivisionByZeroRaise)
{
    const Currency largest = Raw(std::numeric_limits<Int64>::max());
    EXPECT_THROW(largest + Raw(1), EOverflow);
    EXPECT_THROW(largest * Currency(2), EOverflow);
    EXPECT_THROW(static_cast<void>(Currency(std::numeric_limits<Int64>::max())), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
    EXPECT_THROW(Currency(1) / 0, EZeroDivide);
}
