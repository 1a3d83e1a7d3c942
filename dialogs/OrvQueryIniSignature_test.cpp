/*
 * Checks how a URL becomes a file name and how plain settings reach the line list; neither test
 * gets as far as the signing program.
 */
#include "OrvQueryIniSignature.h"

#include "OrvClasses.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SettingsFileNameTest, TheLastPathPartWithoutQueryDotsOrForbiddenCharacters)
{
    // The two results differ most in the "get?file=" row: GetUrlFileName splits at the last slash,
    // even inside a query, whereas the safe name drops the query beforehand.
    const struct {
        const char16_t* Url;
        const char16_t* UrlFileName;
        const char16_t* Safe;
    } cases[] = {
        {u"http://acme.example/q/Acme.ini.ORVCRYPT", u"Acme.ini.ORVCRYPT", u"Acme.ini.ORVCRYPT"},
        {u"http://acme.example/q\\inner.ini", u"inner.ini", u"inner.ini"},
        {u"http://acme.example/get?file=../../x.orvcrypt", u"x.orvcrypt", u"get"},
        {u"http://acme.example/..%2F..orvcrypt#top", u"..%2F..orvcrypt#top", u"%2Forvcrypt"},
        {u"http://acme.example/a:b|c*.ini", u"a:b|c*.ini", u"abc.ini"},
        {u"plain.ini", u"plain.ini", u"plain.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetUrlFileName(c.Url), c.UrlFileName);
        EXPECT_EQ(SafeSettingsFileName(c.Url), c.Safe);
    }
}

TEST(TestQueryIniSignatureTest, PlainSettingsAreReadFromTheStreamsStart)
{
    // Starts with the UTF-8 byte-order mark; C3 A9 is "é", so a wrong decoding would show in the
    // second line.
    const char text[] = "\xEF\xBB\xBF[ORGANIZATION]\r\nName=Caf\xC3\xA9\r\n";
    TMemoryStream stream;
    // Leaves the position at the end, so the lines arrive only if the function rewinds.
    stream.Write(text, static_cast<int>(std::strlen(text)));
    TOrvStringList lines;
    // An .orvcrypt name hidden in the query is no container.
    TestQueryIniSignature(u"http://acme.example/settings.ini?as=x.orvcrypt", u"Acme", &stream, &lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Strings(1), u"Name=Café");
}

} // namespace
