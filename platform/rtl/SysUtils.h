// The run-time's exception family.
//
// Every error of the suite is an Exception (or a descendant) carrying a UTF-16
// message and a help context. EAbort is the silent abort: handlers that show
// errors pass it by without a word.
#pragma once

#include "SysTypes.h"

#include <cstdint>
#include <exception>
#include <vector>

class Exception : public std::exception {
public:
    explicit Exception(WideString message, int helpContext = 0);
    ~Exception() override;

    const WideString& Message() const { return FMessage; }
    void SetMessage(WideString message);
    int HelpContext() const { return FHelpContext; }
    // The message in UTF-8, for diagnostics and test output.
    const char* what() const noexcept override;
    // Return addresses where the exception was made, innermost first; empty
    // unless a stack capturer is installed.
    const std::vector<std::uintptr_t>& StackAddresses() const { return FStackAddresses; }

private:
    WideString FMessage;
    int FHelpContext;
    UTF8String FWhat;
    std::vector<std::uintptr_t> FStackAddresses;
};

// Called by every Exception's constructor when set: an error report needs the
// stack of the throw, which is gone by the time a handler runs. It must be
// cheap (addresses only); names are looked up when a report is written.
using TExceptionStackCapturer = std::vector<std::uintptr_t> (*)();
extern TExceptionStackCapturer ExceptionStackCapturer;

class EAbort : public Exception {
public:
    EAbort();
    explicit EAbort(WideString message) : Exception(std::move(message)) {}
};

// Raised by conversions of text to numbers, dates and currency, and by the
// formatter for an argument of the wrong type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class ERangeError : public Exception {
public:
    ERangeError();
};

// A failed operating-system call, with its error code.
class EOSError : public Exception {
public:
    EOSError(WideString message, int errorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// Raises EOSError for a system error code (the numbers GetLastError gives):
// "System Error.  Code: %d.\r\n%s" with the code and its message, or "A call
// to an OS function failed" for 0 and for a code without a message.
[[noreturn]] void RaiseLastOSError(int errorCode);
// The system's message for an error code ("Access is denied."); empty for a
// code it has no message for.
WideString SysErrorMessage(int errorCode);

// Raises the silent abort.
[[noreturn]] void Abort();

// Without the blanks and control characters (every character up to U+0020)
// at both ends, at the start, or at the end.
WideString Trim(WideStringView S);
WideString TrimLeft(WideStringView S);
WideString TrimRight(WideStringView S);
