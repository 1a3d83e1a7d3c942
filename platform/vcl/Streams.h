// The class library's streams: the abstract stream, the stream over an open
// file handle and the memory streams.
//
// Invariants: a stream's position may be set anywhere, even before 0 or past
// the end; reading there gives nothing, and writing past the end of a memory
// stream fills the gap with zero bytes. Seek origins are soFromBeginning,
// soFromCurrent and soFromEnd.
#pragma once

#include "ClassesErrors.h"
#include "Files.h"
#include "Object.h"

#include <vector>

inline constexpr Word soFromBeginning = 0;
inline constexpr Word soFromCurrent = 1;
inline constexpr Word soFromEnd = 2;

// The mode of a file stream that creates its file anew.
inline constexpr Word fmCreate = 0xFFFF;

class TStream : public TObject {
public:
    // Reads at most Count bytes and returns how many were read.
    virtual int Read(void* Buffer, int Count) = 0;
    // Writes at most Count bytes and returns how many were written.
    virtual int Write(const void* Buffer, int Count) = 0;
    // Moves to Offset from Origin and returns the new position.
    virtual Int64 Seek(Int64 Offset, Word Origin) = 0;

    Int64 Position() { return Seek(0, soFromCurrent); }
    void SetPosition(Int64 Position) { Seek(Position, soFromBeginning); }
    // The size found by seeking to the end; the position is kept.
    virtual Int64 Size();

    // Read or write exactly Count bytes, or raise EReadError / EWriteError.
    void ReadBuffer(void* Buffer, int Count);
    void WriteBuffer(const void* Buffer, int Count);
    // Copies Count bytes from Source's position; 0 copies all of Source from
    // its start. Returns the count copied.
    Int64 CopyFrom(TStream* Source, Int64 Count);
};

// A stream over a file handle that someone else opened and closes.
class THandleStream : public TStream {
public:
    explicit THandleStream(HANDLE Handle) : FHandle(Handle) {}

    // Read and Write give 0 when the system call fails.
    int Read(void* Buffer, int Count) override;
    int Write(const void* Buffer, int Count) override;
    // Gives -1 when the system refuses the move.
    Int64 Seek(Int64 Offset, Word Origin) override;
    HANDLE Handle() const { return FHandle; }

protected:
    HANDLE FHandle;
};

// A stream over a block of memory that someone else provides.
class TCustomMemoryStream : public TStream {
public:
    int Read(void* Buffer, int Count) override;
    Int64 Seek(Int64 Offset, Word Origin) override;
    Int64 Size() override { return FSize; }

    // Writes the whole memory to Stream, whatever the position.
    void SaveToStream(TStream* Stream);
    const Byte* Memory() const { return FMemory; }

protected:
    void SetPointer(const Byte* Memory, Int64 Size);
    Int64 CurrentPosition() const { return FPosition; }
    void MoveTo(Int64 Position) { FPosition = Position; }

private:
    const Byte* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growable stream in memory that owns its bytes.
class TMemoryStream : public TCustomMemoryStream {
public:
    int Write(const void* Buffer, int Count) override;
    // Resizes the memory; a position past the new end moves to the end.
    void SetSize(Int64 NewSize);
    void Clear();
    // Replaces the contents with all of Stream, read from its start.
    void LoadFromStream(TStream* Stream);
    using TCustomMemoryStream::Memory;
    Byte* Memory() { return FData.data(); }

private:
    void Resize(Int64 NewSize);

    std::vector<Byte> FData;
};
