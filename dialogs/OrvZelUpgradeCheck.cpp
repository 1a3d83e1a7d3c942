#include "OrvZelUpgradeCheck.h"

#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "Streams.h"
#include "SysUtils.h"
#include "OrvWideFormat.h"

#include <optional>

namespace {

ORV_RESOURCESTRING(OrvZelUpgradeCheck, SUpgradeRecommended, "Upgrade to %s recommended.");
ORV_RESOURCESTRING(OrvZelUpgradeCheck, SNewVersionAvailable, "New version available: %s");

WideString Lowered(const WideString& Text)
{
    WideString Result = Text;
    for (char16_t& C : Result)
        if (C >= u'A' && C <= u'Z')
            C = static_cast<char16_t>(C - u'A' + u'a');
    return Result;
}

// A value of the section "APPLICATION"; section and key names in any case.
WideString ApplicationValue(TOrvStrings& Lines, const WideString& Key, const WideString& Default)
{
    bool InSection = false;
    for (int I = 0; I < Lines.Count(); ++I) {
        const WideString Line = Trim(Lines.Strings(I));
        if (!Line.empty() && Line.front() == u'[') {
            InSection = Lowered(Line) == u"[application]";
            continue;
        }
        const std::size_t Equals = Line.find(u'=');
        if (InSection && Equals != WideString::npos && Lowered(Trim(Line.substr(0, Equals))) == Lowered(Key))
            return Trim(Line.substr(Equals + 1));
    }
    return Default;
}

// A version no release can have (a part above 65535) announces nothing: the
// check runs quietly in the background and must not end in an error.
std::optional<TFullVersion> StatedVersion(const WideString& Text)
{
    try {
        return StrToFullVer(Text);
    } catch (const ERangeError&) {
        return std::nullopt;
    }
}

} // namespace

WideString GetUpgradeMsgForRelease(TStream* Stream, std::uint64_t Release)
{
    TOrvStringList Lines;
    Stream->SetPosition(0);
    Lines.LoadFromStream(Stream);
    const WideString Recommended = ApplicationValue(Lines, u"RecommendedVersion", u"0.0.0");
    const WideString Latest = ApplicationValue(Lines, u"LatestVersion", u"0.0.0");
    const std::optional<TFullVersion> RecommendedVersion = StatedVersion(Recommended);
    const std::optional<TFullVersion> LatestVersion = StatedVersion(Latest);
    if (RecommendedVersion && Release < *RecommendedVersion)
        return WideFormat(WideLoadResString(&SUpgradeRecommended), {Latest});
    if (LatestVersion && Release < *LatestVersion)
        return WideFormat(WideLoadResString(&SNewVersionAvailable), {Latest});
    return WideString();
}

WideString GetUpgradeMsgForStatusBar(TStream* Stream)
{
    return GetUpgradeMsgForRelease(Stream, GetReleaseVer(GetExeFileName()));
}
