// What the product's update file says about newer versions of the running
// program. The file is an INI text with the section "APPLICATION" and the
// keys "RecommendedVersion" and "LatestVersion", each "0.0.0" when missing
// and announcing nothing when no release can have it (a part above 65535).
#pragma once

#include "StringTypes.h"

#include <cstdint>

class TStream;

// The status-bar text for a downloaded update file, read from the stream's
// start: "Upgrade to <latest> recommended." when the running release is
// older than the recommended one, "New version available: <latest>" when it
// is older than the latest one, else empty.
WideString GetUpgradeMsgForStatusBar(TStream* Stream);
// The same for a program whose release (build part 0) is Release.
WideString GetUpgradeMsgForRelease(TStream* Stream, std::uint64_t Release);
