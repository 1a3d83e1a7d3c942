// The manifest inside a container comes from its sender: the file name the
// extracted file is given and the minimum version of the program that may
// open it. Whatever the manifest text, the name the file is extracted under
// stays in the chosen folder (no folder part, no control character, never
// "." or ".."), and the version reads as a version or is refused with the
// range error. The bytes are the manifest's text (UTF-8), carried as the
// signed content carries it.
#include "OrvCryptBinaryString.h"
#include "OrvCryptContainer.h"
#include "OrvQVVerUtils.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const WideString Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const TByteArray Content = BinaryStringToByteArray(LengthTo_Orv_BinaryString(Int64(Text.size()) * 2) + Text);
    const TOrvCryptManifest Manifest = ParseSignedContent(Content.data(), Content.size()).Manifest;

    const WideString Name = PlainFileName(Manifest.FileName);
    if (Name == u"." || Name == u"..")
        std::abort();
    for (const WideChar C : Name)
        if (C == u'/' || C == u'\\' || C < 0x20 || C == 0x7F)
            std::abort();
    try {
        StrToFullVer(Manifest.MinVersion);
    } catch (const ERangeError&) {
    }
    return 0;
}
