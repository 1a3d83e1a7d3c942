// The wide lists' text files and the byte-string view of a wide list.
//
// A list is written as FF FE and UTF-16LE; it is read as UTF-16LE, UTF-16BE,
// UTF-8 or ANSI (the conversion code page) by the mark at the start. The bytes
// are put together unit by unit, so the files mean the same on any host.
#include "OrvClasses.h"

#include "OrvSystem.h"
#include "OrvSysUtils.h"

#include <algorithm>

namespace {

// The bytes from the stream's position to its end.
AnsiString ReadRest(TStream* Stream)
{
    // A position past the end gives a negative difference, which counts as nothing left; as an
    // unsigned size it would be huge.
    const Int64 left = Stream->Size() - Stream->Position();
    AnsiString bytes(static_cast<std::size_t>(std::max<Int64>(left, 0)), '\0');
    Stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// UTF-16 units from pairs of bytes; an odd last byte is ignored.
WideString UnitsFromBytes(const AnsiString& Bytes, bool BigEndian)
{
    // The integer division drops an odd last byte: five bytes give two units.
    WideString text(Bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A plain char may be signed, and a byte such as E9 would then fill the upper bits of the
        // unit with ones.
        const auto first = static_cast<unsigned char>(Bytes[2 * i]);
        const auto second = static_cast<unsigned char>(Bytes[2 * i + 1]);
        text[i] = static_cast<WideChar>(BigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

// Puts the low byte first whatever the host's own order: U+20AC becomes AC 20.
AnsiString LittleEndianBytes(const WideString& Text)
{
    AnsiString bytes(Text.size() * 2, '\0');
    for (std::size_t i = 0; i < Text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(Text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(Text[i] >> 8);
    }
    return bytes;
}

void WriteBytes(TStream* Stream, const AnsiString& Bytes)
{
    Stream->WriteBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
}

} // namespace

// Looks at the bytes from the current position. A known mark is left behind the stream's position,
// so the text can be read straight on; without one the stream ends up where it was. The size is
// checked before each read, so a short stream is not asked for more than it holds.
TOrvStreamCharSet AutoDetectCharacterSet(TStream* Stream)
{
    unsigned char mark[3] = {};
    if (Stream->Size() - Stream->Position() < 2)
        return csAnsi;
    Stream->ReadBuffer(mark, 2);
    if (mark[0] == 0xFF && mark[1] == 0xFE)
        return csUnicode;
    if (mark[0] == 0xFE && mark[1] == 0xFF)
        return csUnicodeSwapped;
    // Goes back over the two bytes, because the UTF-8 mark is compared as three bytes from its
    // first one.
    Stream->Seek(-2, soFromCurrent);
    if (Stream->Size() - Stream->Position() < 3)
        return csAnsi;
    Stream->ReadBuffer(mark, 3);
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return csUtf8;
    Stream->Seek(-3, soFromCurrent);
    return csAnsi;
}

void TOrvStrings::LoadFromFile(const WideString& FileName)
{
    TOrvFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    FLastFileCharSet = AutoDetectCharacterSet(&stream);
    // LoadFromStream looks for the mark again, so it has to start in front of it. From behind the
    // mark it would find none and take UTF-16 text for ANSI.
    stream.SetPosition(0);
    LoadFromStream(&stream, true);
}

// Without detection the bytes are taken as UTF-16LE, and a mark that is there stays in the text as
// U+FEFF.
WideString ReadWideTextFromStream(TStream* Stream, bool DetectMark)
{
    const TOrvStreamCharSet charSet = DetectMark ? AutoDetectCharacterSet(Stream) : csUnicode;
    const AnsiString bytes = ReadRest(Stream);
    switch (charSet) {
    case csUnicode:
    case csUnicodeSwapped: return UnitsFromBytes(bytes, charSet == csUnicodeSwapped);
    case csUtf8: return UTF8ToWideString(bytes);
    case csAnsi: break;
    }
    return StringToWideStringEx(bytes, ConversionCodePage());
}

void TOrvStrings::LoadFromStream(TStream* Stream, bool DetectMark)
{
    TUpdateGuard update(this);
    // The text is read and converted before SetTextStr clears the list, so a read that raises
    // leaves the old lines in place.
    SetTextStr(ReadWideTextFromStream(Stream, DetectMark));
}

void TOrvStrings::SaveToFile(const WideString& FileName)
{
    TOrvFileStream stream(FileName, fmCreate);
    SaveToStream(&stream, true);
}

void TOrvStrings::SaveToStream(TStream* Stream, bool WriteMark)
{
    // Text written without the mark has to be read back with DetectMark false, since detection
    // relies on the mark alone to tell UTF-16 from ANSI.
    if (WriteMark)
        WriteBytes(Stream, "\xFF\xFE");
    WriteBytes(Stream, LittleEndianBytes(GetTextStr()));
}

void TAnsiStrings::LoadFromStream(TStream* Stream)
{
    LoadFromStreamEx(Stream, CP_ACP);
}

void TAnsiStrings::SaveToStream(TStream* Stream)
{
    SaveToStreamEx(Stream, CP_ACP);
}

void TAnsiStrings::SaveToFile(const WideString& FileName)
{
    TOrvFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

// Keeps a plain pointer and does not own the list. The list creates this view as a member of its
// own, so the view goes away with it.
TAnsiStringsForWideStringsAdapter::TAnsiStringsForWideStringsAdapter(TOrvStrings* WideStrings,
                                                                     Cardinal AdapterCodePage)
    : FWideStrings(WideStrings)
    , FAdapterCodePage(AdapterCodePage)
{
}

AnsiString TAnsiStringsForWideStringsAdapter::Get(int Index)
{
    // The view stores no strings: each call converts afresh, so a change made to the wide list
    // shows here at once.
    return WideStringToStringEx(FWideStrings->Get(Index), AdapterCodePage());
}

void TAnsiStringsForWideStringsAdapter::Put(int Index, const AnsiString& S)
{
    FWideStrings->Put(Index, StringToWideStringEx(S, AdapterCodePage()));
}

TObject* TAnsiStringsForWideStringsAdapter::GetObject(int Index)
{
    return FWideStrings->GetObject(Index);
}

void TAnsiStringsForWideStringsAdapter::PutObject(int Index, TObject* AObject)
{
    FWideStrings->PutObject(Index, AObject);
}

int TAnsiStringsForWideStringsAdapter::GetCount()
{
    return FWideStrings->GetCount();
}

void TAnsiStringsForWideStringsAdapter::Clear()
{
    FWideStrings->Clear();
}

void TAnsiStringsForWideStringsAdapter::Delete(int Index)
{
    FWideStrings->Delete(Index);
}

void TAnsiStringsForWideStringsAdapter::Insert(int Index, const AnsiString& S)
{
    FWideStrings->Insert(Index, StringToWideStringEx(S, AdapterCodePage()));
}

void TAnsiStringsForWideStringsAdapter::LoadFromStreamEx(TStream* Stream, Cardinal CodePage)
{
    TUpdateGuard update(this);
    // The code page given here converts the stream, not the one the view uses for single strings.
    // Reading starts at the stream's position, and no mark is looked for.
    FWideStrings->SetTextStr(StringToWideStringEx(ReadRest(Stream), CodePage));
}

void TAnsiStringsForWideStringsAdapter::SaveToStreamEx(TStream* Stream, Cardinal CodePage)
{
    WriteBytes(Stream, WideStringToStringEx(FWideStrings->GetTextStr(), CodePage));
}

// Passes the view's update on to the wide list, so changes made through the view are framed by one
// pair of the list's events.
void TAnsiStringsForWideStringsAdapter::SetUpdateState(bool Updating)
{
    if (Updating)
        FWideStrings->BeginUpdate();
    else
        FWideStrings->EndUpdate();
}

Cardinal TAnsiStringsForWideStringsAdapter::AdapterCodePage() const
{
    // Zero stands for the conversion code page, asked for on each call, so a later change of that
    // page takes effect without a new view.
    return FAdapterCodePage == 0 ? ConversionCodePage() : FAdapterCodePage;
}
