// The client side of automation: creating an object of a class registered
// as a local server starts a new server process for this client alone (the
// registered program with "-Embedding"), joined to it by a socket pair; its
// methods are called by dispatch identifier. Letting the object go closes
// the socket, and the server ends.
#pragma once

#include "AutomationServer.h"
#include "ComRegistry.h"

#include <memory>

inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108);

class TAutomationObject {
public:
    // Starts the class's server. EOleSysError: REGDB_E_CLASSNOTREG when the
    // class has no local server registered, CO_E_SERVER_EXEC_FAILURE when
    // its program cannot be started.
    static std::unique_ptr<TAutomationObject> Create(const CLSID& ClassID);
    // Closes the connection and waits a short while for the server to end.
    ~TAutomationObject();
    TAutomationObject(const TAutomationObject&) = delete;
    TAutomationObject& operator=(const TAutomationObject&) = delete;

    // The server's answer; RPC_E_DISCONNECTED when it is gone.
    TAutomationAnswer Invoke(DISPID DispId, const std::vector<Variant>& Arguments);
    // As Invoke, raising EOleSysError with the description for a failed result.
    Variant Call(DISPID DispId, const std::vector<Variant>& Arguments);

    int ServerProcessId() const { return FProcess; }

private:
    TAutomationObject(int Socket, int Process) : FSocket(Socket), FProcess(Process) {}
    int FSocket;
    int FProcess;
};
