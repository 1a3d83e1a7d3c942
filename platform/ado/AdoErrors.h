// The error the database layer raises: the engine's message, as the Jet
// provider words it, with the source and an error number.
#pragma once

#include "SysUtils.h"

class EOleException : public Exception {
public:
    EOleException(WideString Message, WideString Source = u"Microsoft JET Database Engine", int ErrorCode = -2147467259)
        : Exception(std::move(Message)), FSource(std::move(Source)), FErrorCode(ErrorCode)
    {
    }
    const WideString& Source() const { return FSource; }
    int ErrorCode() const { return FErrorCode; }

private:
    WideString FSource;
    int FErrorCode;
};

// Raises EOleException with an ASCII or UTF-8 message.
[[noreturn]] void RaiseJetError(std::string_view Utf8Message);
