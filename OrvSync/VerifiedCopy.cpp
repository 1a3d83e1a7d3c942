// The verified copy.
#include "VerifiedCopy.h"

#include "Clock.h"
#include "Files.h"
#include "OrvQVUtils.h"
#include "OrvSyncUtils.h"
#include "OrvSysUtils.h"


namespace {

class THandleGuard {
public:
    explicit THandleGuard(HANDLE Handle) : FHandle(Handle) {}
    ~THandleGuard() { Close(); }
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;
    HANDLE Get() const { return FHandle; }
    void Close()
    {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE FHandle;
};

void CheckOS(bool Ok)
{
    if (!Ok)
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

Exception SizeMismatch(const WideString& Source, const WideString& Dest, Int64 SourceSize, Int64 DestSize)
{
    return Exception(WideFormat(u"Internal Error: Different file sizes after copy:\r\nSource = %s\r\nDest = "
                                u"%s\r\n\r\nSource = %d bytes\r\nDest = %d bytes.",
                                {Source, Dest, SourceSize, DestSize}));
}

Exception SourceChanged(const WideString& Source)
{
    return Exception(WideFormat(u"\"%s\" changed while it was copied; it will be copied at the next run.", {Source}));
}

bool SameFileTime(const FILETIME& A, const FILETIME& B)
{
    return A.dwLowDateTime == B.dwLowDateTime && A.dwHighDateTime == B.dwHighDateTime;
}

} // namespace

TCopyTargetState CurrentTargetState(const WideString& Dest)
{
    TCopyTargetState State;
    WIN32_FIND_DATAW Data;
    const HANDLE Find = FindFirstFileW(Dest.c_str(), &Data);
    if (Find == INVALID_HANDLE_VALUE)
        return State;
    FindClose(Find);
    State.Exists = true;
    State.TimeStamp = FileTimeToSyncStamp(Data.ftLastWriteTime);
    State.Size = static_cast<Int64>((static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow);
    return State;
}

void CopyFileWithProgressBarEx(const WideString& Source, const WideString& Dest, bool FailIfExists,
                               TCopyProgress* Progress, const TCopyTargetState* Expected)
{
    const TDateTime Start = Now();
    if (FailIfExists && WideFileExists(Dest))
        throw EDestExists(WideFormat(u"%s already exists.  Copy operation aborted.", {Dest}));
    const HANDLE SourceHandle =
        CreateFileW(Source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, 0);
    if (SourceHandle == INVALID_HANDLE_VALUE) {
        const DWORD Error = GetLastError();
        if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
            throw EOrvGeneralError(WideFormat(u"File \"%s\" doesn't exist.", {Source}));
        RaiseLastOSError(static_cast<int>(Error));
    }
    THandleGuard In(SourceHandle);
    if (Progress)
        Progress->SetPosition(0);

    // The temporary file takes the source's permission bits from the start,
    // so the copy is never readable by more people than the source.
    WideString Temp;
    THandleGuard Out(CreateTempFileWithExt(u".tmp", WideExtractFilePath(Dest), u"tmp", Temp, In.Get()));
    try {
        Int64 SourceSize = 0;
        FILETIME Accessed, Written;
        CheckOS(GetFileSizeEx(In.Get(), &SourceSize));
        CheckOS(GetFileTime(In.Get(), nullptr, &Accessed, &Written));

        Int64 Copied = 0;
        bool Shown = false;
        int Position = 0;
        for (;;) {
            DWORD Got = 0;
            CheckOS(CopyFileBlock(In.Get(), Out.Get(), CopyBlockSize, &Got));
            if (Got == 0)
                break;
            Copied += Got;
            if (Copied > SourceSize)
                throw SourceChanged(Source);
            if (!Progress)
                continue;
            if (Progress->HasShow() && !Shown && Now() - Start > 1.0 / 86400) {
                Progress->Show();
                Shown = true;
            }
            if (Shown || !Progress->HasShow())
                Progress->ProcessMessages();
            if (Progress->Cancelled())
                Abort();
            const int Percent = SourceSize > 0 ? static_cast<int>(Copied * 100 / SourceSize) : 100;
            if (Percent != Position)
                Progress->SetPosition(Position = Percent);
        }
        Int64 SizeNow = 0;
        FILETIME WrittenNow;
        CheckOS(GetFileSizeEx(In.Get(), &SizeNow));
        CheckOS(GetFileTime(In.Get(), nullptr, nullptr, &WrittenNow));
        if (Copied != SourceSize || SizeNow != SourceSize || !SameFileTime(Written, WrittenNow))
            throw SourceChanged(Source);
        CheckOS(SetFileTime(Out.Get(), nullptr, &Accessed, &Written));
        Int64 TempSize = 0;
        CheckOS(GetFileSizeEx(Out.Get(), &TempSize));
        Out.Close();
        In.Close();
        if (TempSize != SourceSize)
            throw SizeMismatch(Source, Temp, SourceSize, TempSize);

        const auto Changed = [&] {
            return ETargetChanged(WideFormat(u"\"%s\" has changed since it was compared; it is left as it is.", {Dest}));
        };
        if (Expected && !Expected->Exists) {
            // Put in place only while the name is still free, in one step.
            if (!MoveFileW(Temp.c_str(), Dest.c_str())) {
                if (GetLastError() == ERROR_ALREADY_EXISTS)
                    throw Changed();
                RaiseLastOSError(static_cast<int>(GetLastError()));
            }
        } else {
            if (Expected) {
                const TCopyTargetState Now = CurrentTargetState(Dest);
                if (!Now.Exists || Now.TimeStamp != Expected->TimeStamp || Now.Size != Expected->Size)
                    throw Changed();
            }
            CheckOS(MoveFileExW(Temp.c_str(), Dest.c_str(), MOVEFILE_REPLACE_EXISTING));
        }
    } catch (...) {
        Out.Close();
        DeleteFileW(Temp.c_str());
        throw;
    }
    const DWORD Attributes = GetFileAttributesW(Source.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(Dest.c_str(), FILE_ATTRIBUTE_READONLY);
    if (Progress)
        Progress->SetPosition(100);
}
