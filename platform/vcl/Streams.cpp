/*
 * Moves bytes between memory, system handles and other streams. Read and Write report how much
 * they moved, while ReadBuffer and WriteBuffer on top of them turn a shortfall into an exception,
 * and CopyFrom builds on those two. Memory streams read through a pointer and size that
 * TMemoryStream renews whenever its storage changes.
 */
#include "Streams.h"

#include <algorithm>
#include <cstring>

Int64 TStream::Size()
{
    const Int64 position = Seek(0, soFromCurrent);
    const Int64 size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* Buffer, int Count)
{
    // A short read throws, but the bytes it did get are already consumed.
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int Count)
{
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError(u"Stream write error");
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count)
{
    constexpr Int64 MaxBufferSize = 0xF000;
    // A count of 0 means the whole source from its start; another count copies from the current
    // position.
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    const Int64 result = Count;
    std::vector<Byte> buffer(static_cast<std::size_t>(std::clamp<Int64>(Count, 0, MaxBufferSize)));
    while (Count > 0) {
        // For 100000 bytes the rounds are 61440 and 38560.
        const int n = static_cast<int>(std::min(Count, MaxBufferSize));
        Source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        Count -= n;
    }
    return result;
}

int THandleStream::Read(void* Buffer, int Count)
{
    DWORD done = 0;
    // A failure and the end of the file both give 0.
    if (Count <= 0 || !ReadFile(FHandle, Buffer, static_cast<DWORD>(Count), &done, nullptr))
        return 0;
    return static_cast<int>(done);
}

int THandleStream::Write(const void* Buffer, int Count)
{
    DWORD done = 0;
    if (Count <= 0 || !WriteFile(FHandle, Buffer, static_cast<DWORD>(Count), &done, nullptr))
        return 0;
    return static_cast<int>(done);
}

Int64 THandleStream::Seek(Int64 Offset, Word Origin)
{
    // The seek origins are the system's move methods.
    Int64 position = 0;
    if (!SetFilePointerEx(FHandle, Offset, &position, Origin))
        return -1;
    return position;
}

int TCustomMemoryStream::Read(void* Buffer, int Count)
{
    if (FPosition < 0 || Count <= 0)
        return 0;
    const Int64 available = FSize - FPosition;
    if (available <= 0)
        return 0;
    const int n = static_cast<int>(std::min<Int64>(available, Count));
    std::memcpy(Buffer, FMemory + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

// Does not clamp, so the position may lie before the start or past the end. Read and Write check
// for that themselves.
Int64 TCustomMemoryStream::Seek(Int64 Offset, Word Origin)
{
    switch (Origin) {
    case soFromBeginning: FPosition = Offset; break;
    case soFromCurrent: FPosition += Offset; break;
    case soFromEnd: FPosition = FSize + Offset; break;
    default: break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream)
{
    if (FSize != 0)
        Stream->WriteBuffer(FMemory, static_cast<int>(FSize));
}

// Only borrows the memory, which must outlive its use here.
void TCustomMemoryStream::SetPointer(const Byte* Memory, Int64 Size)
{
    FMemory = Memory;
    FSize = Size;
}

int TMemoryStream::Write(const void* Buffer, int Count)
{
    const Int64 position = CurrentPosition();
    if (position < 0 || Count <= 0)
        return 0;
    const Int64 end = position + Count;
    // Writing 2 bytes at position 10 of a 4-byte stream grows it to 12 and leaves zeros in the
    // gap.
    if (end > Size())
        Resize(end);
    std::memcpy(FData.data() + position, Buffer, static_cast<std::size_t>(Count));
    MoveTo(end);
    return Count;
}

void TMemoryStream::SetSize(Int64 NewSize)
{
    Resize(NewSize);
    // Shrinking pulls the position back to the new end.
    if (CurrentPosition() > NewSize)
        MoveTo(NewSize);
}

void TMemoryStream::Clear()
{
    Resize(0);
    MoveTo(0);
}

void TMemoryStream::LoadFromStream(TStream* Stream)
{
    Stream->SetPosition(0);
    const Int64 count = Stream->Size();
    // Replaces the contents, but the position stays unless it lies past the new end.
    SetSize(count);
    Stream->ReadBuffer(FData.data(), static_cast<int>(count));
}

void TMemoryStream::Resize(Int64 NewSize)
{
    FData.resize(static_cast<std::size_t>(std::max<Int64>(NewSize, 0)));
    // Resizing may move the storage, so the base class needs the new address each time.
    SetPointer(FData.data(), static_cast<Int64>(FData.size()));
}
