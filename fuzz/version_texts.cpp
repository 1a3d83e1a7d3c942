// Version texts arrive in server answers (the update file's recommended and
// latest versions, the organisation settings' minimum version) and in
// containers (their minimum version). Whatever the answer, the status-bar
// check gives a text without fault; a version text reads as a version or is
// refused with the range error; a version read back from its own text in
// each style is the same version, less what the style leaves out.
#include "OrvQVVerUtils.h"
#include "OrvZelUpgradeCheck.h"
#include "Streams.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Answer;
    if (Size > 0)
        Answer.WriteBuffer(Data, static_cast<int>(Size));
    for (const std::uint64_t Release : {std::uint64_t(0), StrToFullVer(u"1.6.77"), ~std::uint64_t(0)})
        GetUpgradeMsgForRelease(&Answer, Release);

    const WideString Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    TFullVersion Version = 0;
    try {
        Version = StrToFullVer(Text);
    } catch (const ERangeError&) {
        return 0;
    }
    const TFullVersion Masks[] = {~TFullVersion(0), ~TFullVersion(0xFFFF), ~TFullVersion(0xFFFF),
                                  ~TFullVersion(0xFFFFFFFF)};
    for (int Style = 0; Style < 4; ++Style)
        if (StrToFullVer(FullVerToStr(Version, Style)) != (Version & Masks[Style]))
            std::abort();
    return 0;
}
