/*
 * Pins the scrambler's digits, its registry settings and its errors. Each test creates a
 * TTempRegistry before it scrambles anything, because Encrypt and Decrypt read the machine
 * settings at every call. Round trips alone would also pass with a changed formula, so one test
 * compares fixed digits.
 */
#include "OrvUtils.h"

#include "OrvSysUtils.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WinReg.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the message of the internal error that action raises, or a marker text when it raises
// nothing; exceptions of other types pass through and fail the test.
WideString RaisedInternal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EOrvInternalError& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

// A failed ASSERT_EQ leaves just this helper, not the test that called it.
void SetMachineSetting(const WideChar* name, DWORD value)
{
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orv\\Scrambler", 0, KEY_ALL_ACCESS, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const Byte*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ScramblerTest, HexRoundTripForAnyTextAndKey)
{
    TTempRegistry store;
    const WideString texts[] = {u"", u"abc", u"p\u00E4ssw\u00F6rd", u"\u4E16\u754C", u"\U0001F600 x", u"\0\xFFFF"};
    for (Word key : {Word(0), Word(7294), Word(65535)}) {
        for (const WideString& text : texts) {
            WideString hex = Encrypt(text, key);
            // Four digits for each UTF-16 unit, not for each visible character: the emoji is a
            // surrogate pair, so with the blank and the x it makes 4 units and 16 digits.
            EXPECT_EQ(hex.size(), text.size() * 4);
            EXPECT_EQ(hex.find_first_not_of(u"0123456789ABCDEF"), WideString::npos);
            EXPECT_EQ(Decrypt(hex, key), text) << Utf16ToUtf8(text) << " with key " << key;
        }
    }
}

// Stored passwords must stay readable: these digits pin the scrambler with its
// default settings.
TEST(ScramblerTest, DefaultSettingsGiveTheStoredDigits)
{
    TTempRegistry store;
    EXPECT_EQ(ScramblerSettings().PasswordKey, 7294);
    EXPECT_EQ(Encrypt(u"abc", 7294), u"1CFA00F7D29C");
    // Texts that differ from their third character on share the digits before it.
    EXPECT_EQ(Encrypt(u"abd", 7294), u"1CFA00F7D29B");
    EXPECT_NE(Encrypt(u"abc", 7294 + 256).substr(0, 2), u"1C"); // another high byte of the key
}

TEST(ScramblerTest, SettingsChangeTheDigitsAndStillRoundTrip)
{
    TTempRegistry store;
    SetMachineSetting(u"Multiplier", 12345);
    SetMachineSetting(u"Addend", 777);
    SetMachineSetting(u"PasswordKey", 70000); // out of range: the default stays
    const TScramblerSettings settings = ScramblerSettings();
    EXPECT_EQ(settings.Multiplier, 12345);
    EXPECT_EQ(settings.Addend, 777);
    EXPECT_EQ(settings.PasswordKey, 7294);
    // The first pair stays 1C, since it depends on the key alone; the new Multiplier and Addend
    // show from the second pair on.
    EXPECT_NE(Encrypt(u"abc", 7294), u"1CFA00F7D29C");
    EXPECT_EQ(Decrypt(Encrypt(u"abc", 7294), 7294), u"abc");
}

TEST(ScramblerTest, MalformedHexIsAnInternalError)
{
    TTempRegistry store;
    // The lower-case text has four characters, so it passes the length check of Decrypt and fails
    // in HexToByte; the five-character one fails before its digits are looked at.
    struct Case {
        std::function<void()> Action;
        WideString Message;
    } cases[] = {
        {[] { Decrypt(u"1cfa", 7294); }, u"Internal Error: Illegal character. (HexToByte)"},
        {[] { Decrypt(u"1CFA0", 7294); }, u"Internal Error: Length must be a multiple of four. (Decrypt)"},
        {[] { HexToByte(u"A"); }, u"Internal Error: Hex length <> 2. (HexToByte)"},
        {[] { HexToByte(u"G0"); }, u"Internal Error: Illegal character. (HexToByte)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedInternal(c.Action), c.Message);
    EXPECT_EQ(HexToByte(u"FF"), 255);
    EXPECT_EQ(ByteToHex(10), u"0A");
}

} // namespace
