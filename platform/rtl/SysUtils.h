// The run-time's exception family.
//
// Every error of the suite is an Exception (or a descendant) carrying a UTF-16
// message and a help context. EAbort is the silent abort: handlers that show
// errors pass it by without a word.
#pragma once

#include "SysTypes.h"

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(WideString message, int helpContext = 0);
    ~Exception() override;

    const WideString& Message() const { return FMessage; }
    void SetMessage(WideString message);
    int HelpContext() const { return FHelpContext; }
    // The message in UTF-8, for diagnostics and test output.
    const char* what() const noexcept override;

private:
    WideString FMessage;
    int FHelpContext;
    UTF8String FWhat;
};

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
