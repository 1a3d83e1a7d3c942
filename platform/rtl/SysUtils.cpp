#include "SysUtils.h"

#include "UnicodeText.h"

#include <cstring>
#include <string>

Exception::Exception(WideString message, int helpContext)
    : FMessage(std::move(message)), FHelpContext(helpContext), FWhat(Utf16ToUtf8(FMessage))
{
}

Exception::~Exception() = default;

void Exception::SetMessage(WideString message)
{
    FMessage = std::move(message);
    FWhat = Utf16ToUtf8(FMessage);
}

const char* Exception::what() const noexcept
{
    return FWhat.c_str();
}

EAbort::EAbort() : Exception(u"Operation aborted") {}

ERangeError::ERangeError() : Exception(u"Range check error") {}

EOSError::EOSError(WideString message, int errorCode)
    : Exception(std::move(message)), FErrorCode(errorCode)
{
}

WideString SysErrorMessage(int errorCode)
{
    return Utf8ToUtf16(std::strerror(errorCode));
}

void RaiseLastOSError(int errorCode)
{
    throw EOSError(u"System Error.  Code: " + AsciiToWide(std::to_string(errorCode)) + u".\r\n" +
                       SysErrorMessage(errorCode),
                   errorCode);
}

void Abort()
{
    throw EAbort();
}
