// The server side of automation: a program started by a client for its own
// use ("-Embedding") finds the socket the client handed it, checks that the
// peer is the same user, and answers the client's calls one by one on the
// user-interface thread, where a call may show windows and run their loops.
//
// Invariant: one server process serves exactly one client; when the client
// lets go (closes its end or ends), the server is told once.
#pragma once

#include "AutomationWire.h"
#include "SysUtils.h"

#include <functional>

// The failure of an automation call with its own result code.
class EOleSysError : public Exception {
public:
    EOleSysError(WideString Message, HRESULT ErrorCode) : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
    HRESULT ErrorCode() const { return FErrorCode; }

private:
    HRESULT FErrorCode;
};

inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);

// The environment variable through which a client names the socket's
// descriptor to the server it starts.
inline constexpr const char* AutomationSocketVariable = "ORV_AUTOMATION_SOCKET";

// The client's socket, taken once (the variable is removed so that programs
// this one starts do not take it for theirs); -1 when the program was not
// started by a client, or when the socket's peer is another user.
int TakeAutomationClientSocket();

// Runs a call; its result is the method's value. An EOleSysError gives its
// own code, any other exception (a silent abort too) E_UNEXPECTED, each with
// its message as the description.
using TAutomationDispatch = std::function<Variant(const TAutomationCall& Call)>;

// Answers the client's calls on Socket from a thread of its own: each call
// runs through Dispatch on the user-interface thread. When the client lets
// go, ClientGone runs on the user-interface thread. Called on that thread.
void ServeAutomationClient(int Socket, TAutomationDispatch Dispatch, std::function<void()> ClientGone);

// The answer of a call run through Dispatch, its exceptions turned into results.
TAutomationAnswer RunAutomationCall(const TAutomationDispatch& Dispatch, const TAutomationCall& Call);
