#include "OrvZelUpgradeCheck.h"

#include "OrvClasses.h"
#include "OrvQVVerUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

WideString MessageFor(const std::string& File, TFullVersion Release)
{
    TOrvMemoryStream Stream;
    Stream.WriteBuffer(File.data(), static_cast<int>(File.size()));
    return GetUpgradeMsgForRelease(&Stream, Release);
}

TEST(OrvZelUpgradeCheck, TheStatusBarTextComparesTheRunningReleaseWithTheRecommendedAndLatestVersions)
{
    struct TCase {
        std::string File;
        WideString Expected;
    };
    const TFullVersion Running = EncodeFullVer(1, 6, 77, 0);
    const TCase Cases[] = {
        {"[APPLICATION]\r\nRecommendedVersion=1.6.0\r\nLatestVersion=1.7.2\r\n", u"New version available: 1.7.2"},
        {"[APPLICATION]\r\nRecommendedVersion=1.7.0\r\nLatestVersion=1.7.2\r\n", u"Upgrade to 1.7.2 recommended."},
        // Section and key names in any case; blanks around the values.
        {"[application]\nlatestversion = 1.6 r78 \n", u"New version available: 1.6 r78"},
        {"[APPLICATION]\r\nLatestVersion=1.6.77\r\n", u""},
        // Another section's keys, an error page and an empty answer say nothing.
        {"[OTHER]\r\nLatestVersion=9.0\r\n", u""},
        {"<html><body>Not found</body></html>", u""},
        {"", u""},
        // A version no release can have (a part above 65535) announces nothing.
        {"[APPLICATION]\r\nRecommendedVersion=1.70000\r\nLatestVersion=1.7.2\r\n", u"New version available: 1.7.2"},
        {"[APPLICATION]\r\nLatestVersion=99999.0\r\n", u""},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(MessageFor(c.File, Running), c.Expected);
    }
}

} // namespace
