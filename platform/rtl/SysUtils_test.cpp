/*
 * Checks the texts given for system error codes, the exception raised from them and the trimming
 * functions.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(SysErrorMessageTest, GivesTheSystemsTextForItsCodes)
{
    const struct {
        int Code;
        const char16_t* Text;
    } cases[] = {
        {2, u"The system cannot find the file specified."},
        {3, u"The system cannot find the path specified."},
        {5, u"Access is denied."},
        {18, u"There are no more files."},
        {32, u"The process cannot access the file because it is being used by another process."},
        {80, u"The file exists."},
        {87, u"The parameter is incorrect."},
        {126, u"The specified module could not be found."},
        {183, u"Cannot create a file when that file already exists."},
        {1814, u"The specified resource name cannot be found in the image file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysErrorMessage(c.Code), c.Text) << "code " << c.Code;
    // A code the system has no text for gets none, not a text of some other numbering.
    EXPECT_EQ(SysErrorMessage(12345), u"");
    // Negative codes are looked up like others and find nothing.
    EXPECT_EQ(SysErrorMessage(-1), u"");
}

TEST(SysErrorMessageTest, RaiseLastOSErrorCarriesCodeAndText)
{
    // Returns a copy of the caught exception, so that its message and code can be examined after
    // the handler has ended. If nothing were thrown, the text "not raised" with code -1 would make
    // the checks below fail.
    const auto raised = [](int code) -> EOSError {
        try {
            RaiseLastOSError(code);
        } catch (const EOSError& e) {
            return e;
        }
        return EOSError(u"not raised", -1);
    };
    const EOSError known = raised(126);
    EXPECT_EQ(known.Message(), u"System Error.  Code: 126.\r\nThe specified module could not be found.");
    EXPECT_EQ(known.ErrorCode(), 126);

    const EOSError unknown = raised(12345);
    EXPECT_EQ(unknown.Message(), u"A call to an OS function failed");
    // The code survives even where the message is the general one, so a handler can still tell
    // failures apart.
    EXPECT_EQ(unknown.ErrorCode(), 12345);
    EXPECT_EQ(raised(0).Message(), u"A call to an OS function failed");
}

} // namespace

TEST(TrimTest, RemovesBlanksAndControlCharactersAtTheEnds)
{
    struct TCase {
        const char16_t* Text;
        const char16_t* Both;
        const char16_t* Left;
        const char16_t* Right;
    };
    // The cases cover an empty text, one that is blank throughout, blanks inside a text, which
    // stay, and the no-break space U+00A0, which is not trimmed because it lies above U+0020.
    const TCase cases[] = {
        {u"", u"", u"", u""},
        {u" \t\r\n", u"", u"", u""},
        {u"\t a b \r\n", u"a b", u"a b \r\n", u"\t a b"},
        {u"\u00A0x\u00A0", u"\u00A0x\u00A0", u"\u00A0x\u00A0", u"\u00A0x\u00A0"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Trim(c.Text), c.Both);
        EXPECT_EQ(TrimLeft(c.Text), c.Left);
        EXPECT_EQ(TrimRight(c.Text), c.Right);
    }
}
