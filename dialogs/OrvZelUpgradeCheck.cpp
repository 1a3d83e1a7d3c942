/*
 * Turns the text of an update file into at most one status-bar message. The stream is read into
 * lines, both versions are taken from them as text, and each is parsed only when it is compared
 * with the running release. The recommended version is tested first, so its message wins when both
 * are newer.
 */
#include "OrvZelUpgradeCheck.h"

#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "Streams.h"
#include "SysUtils.h"
#include "OrvWideFormat.h"

#include <optional>

namespace {

ORV_RESOURCESTRING(OrvZelUpgradeCheck, SUpgradeRecommended, "Upgrade to %s recommended.");
ORV_RESOURCESTRING(OrvZelUpgradeCheck, SNewVersionAvailable, "New version available: %s");

// A version no release can have (a part above 65535) announces nothing: the
// check runs quietly in the background and must not end in an error.
std::optional<TFullVersion> StatedVersion(const WideString& Text)
{
    try {
        // Only the range error is turned into "no version", as for 1.70000; other exceptions pass
        // on to the caller.
        return StrToFullVer(Text);
    } catch (const ERangeError&) {
        return std::nullopt;
    }
}

} // namespace

TUpdateFileVersions ReadUpdateFile(TStream* Stream, TOrvStrings& Lines)
{
    // A stream that was just written stands at its end, so it is rewound first.
    Stream->SetPosition(0);
    Lines.LoadFromStream(Stream);
    const TOrvIniText Ini(&Lines);
    return {Ini.ReadString(u"APPLICATION", u"RecommendedVersion", u"0.0.0"),
            Ini.ReadString(u"APPLICATION", u"LatestVersion", u"0.0.0")};
}

bool IsVersionNewer(const WideString& VersionText, std::uint64_t Release)
{
    const std::optional<TFullVersion> Version = StatedVersion(VersionText);
    // The comparison is strict: release 1.6.77 against a stated 1.6.77 gives false.
    return Version && Release < *Version;
}

WideString GetUpgradeMsgForRelease(TStream* Stream, std::uint64_t Release)
{
    TOrvStringList Lines;
    const TUpdateFileVersions Versions = ReadUpdateFile(Stream, Lines);
    // The text names the latest version, not the recommended one: release 1.6.77 with 1.7.0
    // recommended and 1.7.2 latest gives "Upgrade to 1.7.2 recommended."
    if (IsVersionNewer(Versions.Recommended, Release))
        return WideFormat(WideLoadResString(&SUpgradeRecommended), {Versions.Latest});
    if (IsVersionNewer(Versions.Latest, Release))
        return WideFormat(WideLoadResString(&SNewVersionAvailable), {Versions.Latest});
    return WideString();
}

WideString GetUpgradeMsgForStatusBar(TStream* Stream)
{
    return GetUpgradeMsgForRelease(Stream, GetReleaseVer(GetExeFileName()));
}
