// The internet switch and HTTP requests on worker threads.
//
// The switch (AllowInternet of the user's settings) is read before anything
// else: while it is off the internet library is never started and every
// request fails with the internet-disabled message. A request runs on a worker
// thread of its own (one per request) and its progress, failure and result
// reach their handlers on the user-interface thread.
//
// Invariants: a sender runs at most one request and a requestor at most one
// chain (its open connection is the busy mark); a requestor reports the end
// of a chain exactly once through OnRequestDone unless it was stopped first;
// nothing of a stopped request reaches a handler, and its thread no longer
// touches the target stream once StopRequest returned.
#pragma once

#include "Components.h"
#include "OrvClasses.h"
#include "WinReg.h"

#include <functional>
#include <memory>

// ---- the switch ------------------------------------------------------------------

// True without a key path, when the key cannot be read or the value is missing;
// else the stored value.
bool GetRegUseInternet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName);
void SetRegUseInternet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName, bool Allowed);
// Reads the switch and sets internet use by it; starts the library (once)
// when it is on.
bool UseWinInet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName);
bool InternetUseAllowed();
// Internet use is on and the computer has a network connection up.
bool InternetIsConnected();
// "Connection to Internet is currently disabled." unless a program replaced it.
WideString InternetDisabledMessage();
void SetInternetDisabledMessage(const WideString& Text);

// Internet use off: EOrvGeneralError with the disabled message; else the
// address is opened through the shell.
void OpenURL(const WideString& Url);
// For an address the user clicked: while internet use is off an "http" address
// asks first whether the browser may connect; any answer but Yes is the
// silent abort.
void OpenUserURL(const WideString& Url);

// ---- requests --------------------------------------------------------------------

enum TDownloadOption { doStream, doSizeOnly, doNone };

using TProgressNotifyEvent = std::function<void(TObject* Sender, Int64 BytesDownloaded, Int64 TotalAvailable)>;
using TInetExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TRequestDoneEvent = std::function<void(TObject* Sender, TStream* Stream, bool ErrorsOccurred)>;
using TInetMessageEvent = std::function<void(TObject* Sender, const WideString& Text)>;

// Asks the user for a server's user name and password after it refused the
// request (401); false when the user cancelled. Tests replace it.
using TCredentialsPrompt = std::function<bool(const WideString& Server, WideString& UserName, WideString& Password)>;
void SetCredentialsPrompt(TCredentialsPrompt Prompt);

// What the requests of one chain share: the server and how to reach it.
struct TOrvInetConnection {
    WideString Server;
    int Port = 80;
    bool Secure = false;
    WideString UserName;
    WideString Password;
    WideString Agent;
};

class TOrvWinInetRequestThread;

class TOrvWinInetRequestSender : public TComponent {
public:
    explicit TOrvWinInetRequestSender(TComponent* AOwner) : TComponent(AOwner) {}
    ~TOrvWinInetRequestSender() override;

    // One request with Verb ("GET" or "POST") to ObjectName on the connection.
    // A second request while one runs is refused ("Internal Error: Can only
    // process one request at a time."); doStream needs a stream.
    void StartRequest(const TOrvInetConnection& Connection, bool Quiet, TDownloadOption DownloadOption,
                      TStream* Stream, const WideString& Body, const WideString& Verb, const WideString& ObjectName);
    // The request's thread ends by itself; its result is dropped.
    void StopRequest();
    bool Busy() const { return FThread != nullptr; }

    TProgressNotifyEvent OnProgress;
    TInetExceptionEvent OnException;
    TRequestDoneEvent OnRequestDone;

private:
    friend class TOrvWinInetRequestThread;
    void ThreadDone(TStream* Stream);
    void ThreadFailed(const Exception& E);

    TOrvWinInetRequestThread* FThread = nullptr;
    bool FErrorsOccurred = false;
};

class TOrvMultiPostRequestor : public TComponent {
public:
    explicit TOrvMultiPostRequestor(TComponent* AOwner);
    ~TOrvMultiPostRequestor() override;

    bool Secure = false;
    bool Quiet = false;
    TDownloadOption DownloadOption = doStream;
    TInetMessageEvent OnMessage;
    TRequestDoneEvent OnRequestDone;
    TProgressNotifyEvent OnProgress;
    TInetExceptionEvent OnException;

    // The chain: one step per body ("" makes a GET), with the message shown
    // when the step starts.
    void ClearSteps();
    void AddStep(const WideString& Body, const WideString& Message);

    // Refused while a chain runs ("Internal Error: Previous request is already
    // in progress.") and while internet use is off (the disabled message).
    void StartFirstRequest(int Port, const WideString& Server, const WideString& ObjectName,
                           const WideString& UserName, const WideString& Password);
    void StopRequest();
    bool Busy() const { return FConnected; }

protected:
    // Forgets the sender when it goes: freed with delete, a component frees
    // what it owns before its destructor runs.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void StartStep();
    void StepDone(TStream* Stream, bool ErrorsOccurred);
    void StepFailed(const Exception& E);
    void StepProgress(Int64 Bytes, Int64 Total);
    void Disconnect() { FConnected = false; }

    TOrvWinInetRequestSender* FSender;
    WideString FTempFileName;
    std::unique_ptr<TOrvFileStream> FTempFile;
    std::vector<WideString> FBodies;
    std::vector<WideString> FMessages;
    TOrvInetConnection FConnection;
    bool FConnected = false;
    WideString FObjectName;
    std::size_t FStep = 0;
};

// Form values are URL-encoded byte by byte in the conversion code page, so a
// value holding "&", "=" or "+" reaches the server whole. A value with a
// character the code page lacks raises EOrvGeneralError.
WideString UrlEncodeFormValue(const WideString& Value);
