// The layer's streams: files and resources by UTF-16 names, and the buffered
// reader.
//
// The buffered reader always gives the bytes at its own position: whatever
// the wrapped stream's position is, every read from it seeks first.
#include "OrvClasses.h"

#include "OrvSysUtils.h"

#include <algorithm>
#include <cstring>

// A negative handle marks failure on both paths. When the constructor throws, this class's
// destructor does not run, and there is no open handle for it to close.
TOrvFileStream::TOrvFileStream(const WideString& FileName, Word Mode)
    : THandleStream(INVALID_HANDLE_VALUE)
{
    if (Mode == fmCreate) {
        FHandle = WideFileCreate(FileName);
        if (FHandle < 0)
            throw EFCreateError(u"Cannot create file " + FileName);
    } else {
        FHandle = WideFileOpen(FileName, Mode);
        if (FHandle < 0)
            throw EFOpenError(u"Cannot open file " + FileName);
    }
}

TOrvFileStream::~TOrvFileStream()
{
    if (FHandle >= 0)
        CloseHandle(FHandle);
}

void TOrvMemoryStream::LoadFromFile(const WideString& FileName)
{
    // Other readers are let in, but writers are kept out while the contents are copied. The file
    // closes when the local stream goes out of scope.
    TOrvFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TOrvMemoryStream::SaveToFile(const WideString& FileName)
{
    TOrvFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

TOrvResourceStream::TOrvResourceStream(HINSTANCE Instance, const WideString& ResName, TResourceId ResType)
{
    // If the name is not found, loading is skipped and FResource stays null, so one check covers
    // both failures. The stream then reads the module's own bytes through the locked pointer,
    // which means the module must stay loaded as long as the stream is in use.
    const HRSRC info = FindResourceW(Instance, TResourceId(WideStringView(ResName)), ResType);
    if (info != nullptr)
        FResource = LoadResource(Instance, info);
    if (FResource == nullptr)
        throw EResNotFound(u"Resource " + ResName + u" not found");
    SetPointer(static_cast<const Byte*>(LockResource(FResource)), SizeofResource(Instance, info));
}

TOrvResourceStream::~TOrvResourceStream()
{
    FreeResource(FResource);
}

int TOrvResourceStream::Write(const void*, int)
{
    throw EStreamError(u"Can't write to a read-only resource stream");
}

void TOrvResourceStream::SaveToFile(const WideString& FileName)
{
    TOrvFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

// The wrapped stream must outlive the reader, and its size is taken once, so later growth goes
// unseen. A buffer of at least one byte keeps the division in Read valid. FBufferStart uses
// FBuffer's size, so FBuffer must be declared before it.
TBufferedStreamReader::TBufferedStreamReader(TStream* Stream, int BufferSize)
    : FStream(Stream)
    , FStreamSize(Stream->Size())
    , FBuffer(static_cast<std::size_t>(std::max(BufferSize, 1)))
    , FBufferStart(-static_cast<Int64>(FBuffer.size()))
{
}

int TBufferedStreamReader::Read(void* Buffer, int Count)
{
    if (FPosition < 0 || Count < 0)
        return 0;
    // Cuts the request at the end of the stream; at or past the end nothing is left and the result
    // is 0.
    const int n = static_cast<int>(std::min<Int64>(Count, FStreamSize - FPosition));
    if (n <= 0)
        return 0;
    auto* dest = static_cast<Byte*>(Buffer);
    const int bufferSize = static_cast<int>(FBuffer.size());

    int copied = 0;
    if (FPosition >= FBufferStart && FPosition < FBufferStart + FBufferFill) {
        copied = static_cast<int>(std::min<Int64>(n, FBufferStart + FBufferFill - FPosition));
        std::memcpy(dest, FBuffer.data() + (FPosition - FBufferStart), static_cast<std::size_t>(copied));
    }
    const int rest = n - copied;
    // Whole buffers go straight from the stream; the tail comes through the window.
    const int direct = bufferSize * (rest / bufferSize);
    if (direct > 0) {
        FStream->SetPosition(FPosition + copied);
        FStream->ReadBuffer(dest + copied, direct);
        copied += direct;
    }
    const int tail = rest - direct;
    // The tail is shorter than one buffer, so a single refill covers it. Fewer bytes than that
    // mean the stream gave less than its recorded size promised.
    if (tail > 0) {
        Refill(FPosition + copied);
        if (FBufferFill < tail)
            throw EReadError(u"Stream read error");
        std::memcpy(dest + copied, FBuffer.data(), static_cast<std::size_t>(tail));
    }
    // Moves only after the whole request was copied, so an exception above leaves the position
    // where it was.
    FPosition += n;
    return n;
}

void TBufferedStreamReader::Refill(Int64 At)
{
    // The window is emptied before the stream is touched. If seeking or reading throws, no old
    // bytes remain that could be taken for those at the new position.
    FBufferStart = -static_cast<Int64>(FBuffer.size());
    FBufferFill = 0;
    FStream->SetPosition(At);
    const int got = FStream->Read(FBuffer.data(), static_cast<int>(FBuffer.size()));
    FBufferStart = At;
    FBufferFill = std::max(got, 0);
}

int TBufferedStreamReader::Write(const void*, int)
{
    throw EOrvInternalError(u"Internal Error: class can not write.");
}

// Positions are not clamped: one before the start or past the end is accepted, and Read then
// returns 0. An unknown origin leaves the position alone.
Int64 TBufferedStreamReader::Seek(Int64 Offset, Word Origin)
{
    switch (Origin) {
    case soFromBeginning: FPosition = Offset; break;
    case soFromCurrent: FPosition += Offset; break;
    case soFromEnd: FPosition = FStreamSize + Offset; break;
    default: break;
    }
    return FPosition;
}
