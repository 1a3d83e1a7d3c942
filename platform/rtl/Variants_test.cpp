/*
 * Tests the Variant type through its public functions: the type code each constructor gives,
 * conversions between simple types, the exceptions of failed ones, value semantics of copies and
 * arrays, and the comparison rules. Each test builds its own values and shares no state with the
 * others, so they can run in any order. The byte text checks depend on a 1252 system code page,
 * and the text ordering checks on the user's locale.
 */
#include "Variants.h"

#include <gtest/gtest.h>

TEST(Variants, TypesOfConstructedValues)
{
    EXPECT_EQ(VarType(Variant()), varEmpty);
    EXPECT_EQ(VarType(Null()), varNull);
    EXPECT_EQ(VarType(Variant(true)), varBoolean);
    // The casts choose the constructor: a plain 3 is an int and would give varInteger.
    EXPECT_EQ(VarType(Variant(std::int16_t(3))), varSmallint);
    EXPECT_EQ(VarType(Variant(Word(3))), varWord);
    EXPECT_EQ(VarType(Variant(3)), varInteger);
    EXPECT_EQ(VarType(Variant(Int64(3))), varInt64);
    EXPECT_EQ(VarType(Variant(3.5)), varDouble);
    EXPECT_EQ(VarType(Variant(Currency(3))), varCurrency);
    EXPECT_EQ(VarType(VarFromDateTime(2.5)), varDate);
    EXPECT_EQ(VarType(Variant(u"x")), varOleStr);
    EXPECT_EQ(VarType(Variant("x")), varString);
    EXPECT_EQ(VarTypeAsText(varOleStr), u"OleStr");
    EXPECT_EQ(VarTypeAsText(varArray | varVariant), u"Array Variant");
}

TEST(Variants, ConversionsBetweenSimpleTypes)
{
    EXPECT_EQ(Variant(u"42").AsInteger(), 42);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // halves to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsWideString(), u"");
    EXPECT_EQ(Variant(12).AsWideString(), u"12");
    EXPECT_EQ(Variant(false).AsWideString(), u"False");
    // Currency counts ten-thousandths, so the raw value 12345 reads as 1.2345, and 1.25 below
    // becomes raw 12500.
    EXPECT_EQ(Variant(Currency::FromRaw(12345)).AsWideString(), u"1.2345");
    EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
    EXPECT_FALSE(Variant(u"0").AsBoolean());
    EXPECT_EQ(Variant(1.25).AsCurrency(), Currency::FromRaw(12500));
    EXPECT_DOUBLE_EQ(Variant(u"1.5").AsDouble(), 1.5);
    // Byte text is read in the system code page (1252 here): 0x80 is the euro sign.
    EXPECT_EQ(Variant(AnsiString("\x80")).AsWideString(), u"\u20AC");
    EXPECT_EQ(Variant(u"\u20AC").AsAnsiString(), "\x80");
}

TEST(Variants, FailedConversionsRaise)
{
    EXPECT_THROW(Null().AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant(u"abc").AsDouble(), EVariantTypeCastError);
    EXPECT_THROW(Variant(u"maybe").AsBoolean(), EVariantTypeCastError);
    // 2 to the power 40 does not fit 32 bits, and 70000 below exceeds the Smallint maximum of
    // 32767. Both are overflows, not cast errors, because the source is a proper number.
    EXPECT_THROW(Variant(Int64(1) << 40).AsInteger(), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(70000), varSmallint), EVariantOverflowError);
    // The message is part of the contract, so the exception is caught and read. Without FAIL the
    // test would pass silently if nothing were raised.
    try {
        Null().AsWideString();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (OleStr)");
    }
    EXPECT_EQ(VarToStr(Null()), u"");
}

TEST(Variants, CopiesNeverShareChanges)
{
    Variant text(u"abc");
    Variant copy = text;
    copy = u"xyz";
    EXPECT_EQ(text.AsWideString(), u"abc");

    Variant a = VarArrayOf({1, u"two"});
    Variant b = a;
    b[0] = 10;
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(b[0].AsInteger(), 10);
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a), 0);
    EXPECT_EQ(VarArrayHighBound(a), 1);
    EXPECT_THROW(a[2], EVariantBadIndexError);

    // Indexes count from the array's own lower bound: 3 and 4 exist here, and 2 lies just below.
    Variant shifted = VarArrayCreate(3, 4);
    EXPECT_TRUE(shifted[3].IsEmpty());
    EXPECT_THROW(shifted[2], EVariantBadIndexError);
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

TEST(Variants, CompareValueFollowsThePlatformRules)
{
    struct Case {
        Variant A, B;
        TVariantRelationship Expected;
    };
    // Mixed pairs show which side is converted: raw currency 15000 equals the double 1.5, and True
    // equals -1 because it is stored that way.
    const Case cases[] = {
        {Variant(), Variant(), vrEqual},
        {Null(), Null(), vrEqual},
        {Variant(), Null(), vrNotEqual},
        {Null(), Variant(0), vrNotEqual},
        {Variant(0), Variant(), vrNotEqual},
        {Variant(1), Variant(2.0), vrLessThan},
        {Variant(Int64(5)), Variant(std::int16_t(5)), vrEqual},
        {Variant(Currency::FromRaw(15000)), Variant(1.5), vrEqual},
        {Variant(Currency(2)), Variant(1), vrGreaterThan},
        {Variant(true), Variant(-1), vrEqual},
        {Variant(u"10"), Variant(9), vrGreaterThan}, // the text becomes a number
        {Variant(u"a"), Variant(u"B"), vrLessThan},  // locale order, not code order
        {Variant(u"a"), Variant(u"A"), vrLessThan},  // case matters
        {Variant(u"abc"), Variant("abc"), vrEqual},
        {VarFromDateTime(3.0), Variant(3), vrEqual},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(VarCompareValue(cases[i].A, cases[i].B), cases[i].Expected) << "case " << i;
}

TEST(Variants, ComparisonsThatCannotBeMade)
{
    EXPECT_THROW(VarCompareValue(Variant(u"x"), Variant(1)), EVariantTypeCastError);
    EXPECT_THROW(VarCompareValue(VarArrayOf({1}), Variant(1)), EVariantInvalidOpError);
    // The same pair raises in VarCompareValue above; VarSameValue turns that into "different".
    EXPECT_FALSE(VarSameValue(Variant(u"x"), Variant(1)));
    EXPECT_TRUE(VarSameValue(Variant(u"1"), Variant(1)));
}
