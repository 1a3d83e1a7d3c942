#include "Filer.h"

#include "CodePages.h"

WideString FilerBytesToWide(std::string_view Bytes)
{
    return DecodeCodePage(SystemCodePage(), Bytes).value_or(WideString());
}

AnsiString FilerWideToBytes(WideStringView Text)
{
    const auto Encoded = EncodeCodePage(SystemCodePage(), Text);
    return Encoded ? Encoded->Bytes : AnsiString();
}

bool IsPlainAscii(WideStringView Text)
{
    for (WideChar C : Text)
        if (C >= 0x80)
            return false;
    return true;
}
