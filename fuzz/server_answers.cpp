// Feeds arbitrary bytes, read as a downloaded answer (with byte-order mark
// detection), to the organisation's settings reader and to the judging of the
// server's error answers. An error answer must always give a message, and a
// key the reader found must read back the same from a second reader.
#include "OrvZelUtils.h"

#include "Streams.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Stream;
    if (Size > 0)
        Stream.WriteBuffer(Data, static_cast<int>(Size));
    Stream.SetPosition(0);
    TOrvStringList Lines;
    Lines.LoadFromStream(&Stream);

    const TOrvIniText Ini(&Lines);
    const WideString Minimum = Ini.ReadString(u"APPLICATION", u"MinimumVersion", u"0.0.0");
    if (Ini.ReadString(u"application", u"MINIMUMVERSION", u"0.0.0") != Minimum)
        std::abort();
    ReadOrgWebLogoJPEG(Ini);

    for (int I = 0; I < Lines.Count(); ++I)
        IsOrvErrorString(Lines.Strings(I));
    if (Lines.Count() > 0 && IsOrvErrorString(Lines.Strings(0)) && ExtractErrorString(&Lines).empty())
        std::abort();
    return 0;
}
