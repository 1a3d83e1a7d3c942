/*
 * Checks the two conversion functions through their return values, output buffers and last error,
 * mostly on code page 1252. The expected values rest on characters that tell code pages apart: one
 * that 1252 has, one that it lacks, and a byte that reads differently in 1251. Last error and
 * locale belong to the thread and outlive a single call, so the error table clears the first
 * before each call and the locale test puts the second back.
 */
#include "CodePageApi.h"

#include "Locales.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(CodePageApiTest, MultiByteToWideCharKeepsTheLengthConvention)
{
    WideChar buffer[8] = {};
    // The size needed, then the conversion.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\x80", 2, nullptr, 0), 2);
    // Byte 80 is the euro sign in 1252, so two bytes become two wide characters.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\x80", 2, buffer, 8), 2);
    EXPECT_EQ(WideString(buffer, 2), u"a\u20AC");
    // -1: up to and including the terminator.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", -1, buffer, 8), 3);
    EXPECT_EQ(buffer[2], 0);

    // Cleared first, so an error left by an earlier call cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePageApiTest, WideCharToMultiByteKeepsTheLengthConventionAndReportsTheDefaultCharacter)
{
    char buffer[8] = {};
    // Starts as true, so the EXPECT_FALSE below proves that the function wrote to it.
    bool usedDefault = true;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u20AC", 2, nullptr, 0, nullptr, nullptr), 2);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u20AC", 2, buffer, 8, nullptr, &usedDefault), 2);
    EXPECT_EQ(std::string(buffer, 2), "a\x80");
    EXPECT_FALSE(usedDefault);

    // The Cyrillic letter is not in 1252 and becomes '?'. With the terminator that makes three
    // bytes: 'a', '?' and zero.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0416", -1, buffer, 8, nullptr, &usedDefault), 3);
    // The length is given because a string built from the literal alone would stop at its zero.
    EXPECT_EQ(std::string(buffer, 3), std::string("a?\0", 3));
    EXPECT_TRUE(usedDefault);
    // A replacement can be chosen without asking whether it was used.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u0416", 1, buffer, 8, "#", nullptr), 1);
    EXPECT_EQ(buffer[0], '#');

    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 3, buffer, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePageApiTest, BadArgumentsFailWithTheirErrorCode)
{
    WideChar wide[4];
    char bytes[4];
    bool usedDefault = false;
    // The call is kept as a function so that the loop can reset the last error just before running
    // it.
    struct Case {
        const char* What;
        std::function<int()> Call;
        DWORD Error;
    };
    // Each row breaks one rule and is otherwise valid, so the error code can come only from the
    // check it names.
    const Case cases[] = {
        {"empty source", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"null source", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"null buffer", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x8, "a", 1, wide, 4); }, ERROR_INVALID_FLAGS},
        {"glyph flag with UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_USEGLYPHCHARS, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"flag on encoding", [&] { return WideCharToMultiByte(1252, 0x400, u"a", 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"default char with UTF-8", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"used-default flag with UTF-7",
         [&] { return WideCharToMultiByte(CP_UTF7, 0, u"a", 1, bytes, 4, nullptr, &usedDefault); }, ERROR_INVALID_PARAMETER},
        {"negative size", [&] { return WideCharToMultiByte(1252, 0, u"a", 1, bytes, -2, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.Call(), 0) << c.What;
        EXPECT_EQ(GetLastError(), c.Error) << c.What;
    }
}

TEST(CodePageApiTest, GlyphFlagLeavesAnsiCodePagesAlone)
{
    // The array also holds a terminator; the count of 3 in the calls leaves it out.
    const char controls[] = "\x01\x1F\x7F";
    WideChar plain[3];
    WideChar glyphs[3];
    ASSERT_EQ(MultiByteToWideChar(1252, 0, controls, 3, plain, 3), 3);
    ASSERT_EQ(MultiByteToWideChar(1252, MB_USEGLYPHCHARS, controls, 3, glyphs, 3), 3);
    EXPECT_EQ(WideString(glyphs, 3), WideString(plain, 3));
    // Comparing the two results would not notice if both were wrong in the same way, so the plain
    // one is also checked against the control characters themselves.
    EXPECT_EQ(WideString(plain, 3), u"\x01\x1F\x7F");
}

TEST(CodePageApiTest, AcpIsTheSystemCodePageAndThreadAcpFollowsTheThreadLocale)
{
    // Holds while the system code page is the default one; the expectations for CP_ACP below
    // depend on it.
    EXPECT_EQ(GetACP(), 1252u);
    WideChar c = 0;
    // Byte C6 is a Latin letter in 1252 and a Cyrillic one in 1251, so the result shows which page
    // was used.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC6", 1, &c, 1), 1);
    EXPECT_EQ(c, u'\u00C6');

    const LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(0x0419)); // Russian: 1251
    ASSERT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\xC6", 1, &c, 1), 1);
    EXPECT_EQ(c, u'\u0416');
    char byte = 0;
    // The way back has to resolve the same page: the Cyrillic letter returns to byte C6 instead of
    // becoming '?'.
    ASSERT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, u"\u0416", 1, &byte, 1, nullptr, nullptr), 1);
    EXPECT_EQ(byte, '\xC6');
    // Restored for the tests that run later on this thread; the same byte then reads as the Latin
    // letter again, so the locale is looked up on each call.
    SetThreadLocale(saved);
    ASSERT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\xC6", 1, &c, 1), 1);
    EXPECT_EQ(c, u'\u00C6');
}

} // namespace
