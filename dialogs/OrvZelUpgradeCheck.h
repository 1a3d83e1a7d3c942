// What the product's update file says about newer versions of the running
// program. The file is an INI text with the section "APPLICATION" and the
// keys "RecommendedVersion" and "LatestVersion", each "0.0.0" when missing
// and announcing nothing when no release can have it (a part above 65535).
#pragma once

#include "StringTypes.h"

#include <cstdint>

class TStream;
class TOrvStrings;

// The two versions an update file states, as written.
struct TUpdateFileVersions {
    WideString Recommended;
    WideString Latest;
};

// Reads the stream from its start into Lines (with byte-order-mark
// detection) and the versions from them.
TUpdateFileVersions ReadUpdateFile(TStream* Stream, TOrvStrings& Lines);
// Whether VersionText names a version newer than Release (build part 0).
bool IsVersionNewer(const WideString& VersionText, std::uint64_t Release);

// The status-bar text for a downloaded update file, read from the stream's
// start: "Upgrade to <latest> recommended." when the running release is
// older than the recommended one, "New version available: <latest>" when it
// is older than the latest one, else empty.
WideString GetUpgradeMsgForStatusBar(TStream* Stream);
// The same for a program whose release (build part 0) is Release.
WideString GetUpgradeMsgForRelease(TStream* Stream, std::uint64_t Release);
