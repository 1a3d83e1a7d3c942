// Feeds arbitrary bytes to the container reader: as the Base64 text form
// (UTF-8 text) or as the container's bytes, through decryption, signature
// checking and the signed content's length-prefixed strings and manifest.
// Every input must be read or refused with one of the suite's exceptions,
// and what is read must lie inside what was given.
#include "Cms.h"
#include "OrvCryptContainer.h"
#include "UnicodeText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void CheckContent(const Byte* Data, std::size_t Size)
{
    try {
        const TOrvCryptContent Content = ParseSignedContent(Data, Size);
        if (Content.HasFile && (Content.FileOffset > Size || Content.FileSize > Size - Content.FileOffset))
            std::abort();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The certificate stores of a user who has none.
    static std::string Folder = "/tmp/orv-fuzz-orvcrypt-" + std::to_string(::getpid());
    ::setenv("XDG_DATA_HOME", Folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    CheckContent(Data, Size);
    TByteArray Container(Data, Data + Size);
    if (Size > 0 && Data[0] == '<') {
        try {
            Container = Base64TextToContainer(
                Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size)));
        } catch (const Exception&) {
            return 0;
        }
    }
    try {
        TByteArray Decrypted;
        if (CmsDecrypt(Container, Decrypted) == TDecryptOutcome::Decrypted)
            Container.swap(Decrypted);
        const TSignedMessage Message = CmsVerifySignatures(Container);
        CheckContent(Message.Content.data(), Message.Content.size());
    } catch (const Exception&) {
    }
    return 0;
}
