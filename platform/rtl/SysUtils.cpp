/*
 * Implements the exception family, the texts and raising of operating-system errors, and the
 * trimming of blanks. An exception keeps its message twice, in UTF-16 for the program and in UTF-8
 * for what(), and both are set together. RaiseLastOSError looks its code up through
 * SysErrorMessage and takes an empty answer as the sign to use the general text.
 */
#include "SysUtils.h"

#include "UnicodeText.h"

#include <string>

// FWhat is converted from FMessage and not from the parameter, which has been moved from by then.
// This relies on FMessage being declared before FWhat, since members are initialized in the order
// of their declaration.
Exception::Exception(WideString message, int helpContext)
    : FMessage(std::move(message)), FHelpContext(helpContext), FWhat(Utf16ToUtf8(FMessage))
{
    // Runs in the base constructor, so descendants such as EOSError get their stack captured too,
    // at the point where the object is made.
    if (ExceptionStackCapturer != nullptr)
        FStackAddresses = ExceptionStackCapturer();
}

TExceptionStackCapturer ExceptionStackCapturer = nullptr;

Exception::~Exception() = default;

void Exception::SetMessage(WideString message)
{
    // Both forms must change together, or what() would go on giving the old text.
    FMessage = std::move(message);
    FWhat = Utf16ToUtf8(FMessage);
}

const char* Exception::what() const noexcept
{
    // The pointer stays valid until SetMessage changes the text or the exception is destroyed.
    return FWhat.c_str();
}

EAbort::EAbort() : Exception(u"Operation aborted") {}

ERangeError::ERangeError() : Exception(u"Range check error") {}

EOSError::EOSError(WideString message, int errorCode)
    : Exception(std::move(message)), FErrorCode(errorCode)
{
}

namespace {

struct TSystemMessage {
    int Code;
    const char16_t* Text;
};

// The system's messages for the error codes its functions here report.
constexpr TSystemMessage kSystemMessages[] = {
    {0, u"The operation completed successfully."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {11, u"An attempt was made to load a program with an incorrect format."},
    {17, u"The system cannot move the file to a different disk drive."},
    {18, u"There are no more files."},
    {29, u"The system cannot write to the specified device."},
    {31, u"A device attached to the system is not functioning."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of the file."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {122, u"The data area passed to a system call is too small."},
    {126, u"The specified module could not be found."},
    {131, u"An attempt was made to move the file pointer before the beginning of the file."},
    {145, u"The directory is not empty."},
    {183, u"Cannot create a file when that file already exists."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {1004, u"Invalid flags."},
    {1015, u"The registry is corrupted. The structure of one of the files containing registry data is corrupted, or the system's memory image of the file is corrupted, or the file could not be recovered because the alternate copy or log was absent or corrupted."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
    {1921, u"The name of the file cannot be resolved by the system."},
};

} // namespace

WideString SysErrorMessage(int errorCode)
{
    // A code that is not in the table gives an empty text, which RaiseLastOSError depends on.
    for (const TSystemMessage& message : kSystemMessages)
        if (message.Code == errorCode)
            return message.Text;
    return {};
}

void RaiseLastOSError(int errorCode)
{
    // 0 means no failure was recorded, so there is nothing to tell but that a call failed.
    const WideString message = errorCode == 0 ? WideString() : SysErrorMessage(errorCode);
    if (message.empty())
        throw EOSError(u"A call to an OS function failed", errorCode);
    // Code 5 gives "System Error.  Code: 5." and, on the next line, "Access is denied."
    throw EOSError(u"System Error.  Code: " + AsciiToWide(std::to_string(errorCode)) + u".\r\n" + message,
                   errorCode);
}

void Abort()
{
    throw EAbort();
}

namespace {

// WideChar is unsigned, so one comparison covers U+0000 to U+0020. The no-break space U+00A0 lies
// above that and is kept.
bool IsBlankOrControl(WideChar C) { return C <= u' '; }

} // namespace

WideString TrimLeft(WideStringView S)
{
    std::size_t first = 0;
    while (first < S.size() && IsBlankOrControl(S[first]))
        ++first;
    return WideString(S.substr(first));
}

WideString TrimRight(WideStringView S)
{
    std::size_t last = S.size();
    // Tests last before reading S[last - 1], so an empty or wholly blank text ends at 0 instead of
    // reading before its start.
    while (last > 0 && IsBlankOrControl(S[last - 1]))
        --last;
    return WideString(S.substr(0, last));
}

WideString Trim(WideStringView S)
{
    std::size_t first = 0, last = S.size();
    while (first < last && IsBlankOrControl(S[first]))
        ++first;
    // Stops at first, so a text of blanks alone gives length 0: for two blanks the first loop ends
    // at 2 and last stays at 2. Both ends are found on the view, and the characters are copied
    // once.
    while (last > first && IsBlankOrControl(S[last - 1]))
        --last;
    return WideString(S.substr(first, last - first));
}
