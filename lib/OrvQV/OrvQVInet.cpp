/*
 * Holds the program-wide internet switch and runs chains of HTTP requests in the background.
 * UseWinInet copies the stored setting into GInternetAllowed, which StartFirstRequest, OpenURL and
 * OpenUserURL consult; the sender and its thread do not check it again. A requestor walks its
 * bodies by FStep and passes them one at a time to its sender, which builds a fresh thread for
 * each request. Progress, failure and end come back through the sender to StepProgress, StepFailed
 * and StepDone, and StepDone starts the next step. FStreamLock keeps a stop and a write into the
 * target stream apart.
 */
#include "OrvQVInet.h"

#include "Format.h"

#include "Forms.h"
#include "Inet.h"
#include "OrvMsgDialogs.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "Threads.h"
#include "UnicodeText.h"

#include <atomic>
#include <mutex>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvQVInet, SInternetDisabled, "Connection to Internet is currently disabled.");
ORV_RESOURCESTRING(OrvQVInet, SRequestCancelled, "Request cancelled.");
ORV_RESOURCESTRING(OrvQVInet, SReceivedKB, "Received %d KB");
ORV_RESOURCESTRING(OrvQVInet, SValueOutsideCodePage,
                   "The request cannot be sent: a value holds characters that the request's character set lacks.");
ORV_RESOURCESTRING(OrvQVInet, SBrowserWillConnect, "This action will cause your Web browser to connect to the Internet.\r\n" "Do you want to proceed?");
} // namespace

namespace {

// False until UseWinInet has run, so until then StartFirstRequest and OpenURL refuse.
std::atomic<bool> GInternetAllowed{false};
// Empty until a program sets its own text; the default is read when asked, so
// it comes in the language chosen at start.
WideString GDisabledMessage;

// The password is asked for only once the name was accepted; cancelling either question answers
// false, which Run turns into "Request cancelled."
bool AskCredentials(const WideString& Server, WideString& UserName, WideString& Password)
{
    return WideInputQuery(Server, u"User name:", UserName) && WideInputQuery(Server, u"Password:", Password);
}

// Hands out a reference to the one stored prompt, so SetCredentialsPrompt can assign through it
// and Run calls whatever was set last.
TCredentialsPrompt& CredentialsPrompt()
{
    static TCredentialsPrompt Prompt = &AskCredentials;
    return Prompt;
}

WideString NumberText(Int64 Value)
{
    return Utf8ToUtf16(std::to_string(Value));
}

} // namespace

// ---- the switch ------------------------------------------------------------------

bool GetRegUseInternet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName)
{
    if (KeyPath.empty())
        return true;
    TOrvRegistryQV Registry(KEY_READ);
    Registry.SetRootKey(RootKey);
    if (!Registry.OpenKeyReadOnly(KeyPath) || !Registry.ValueExists(ValueName))
        return true;
    return Registry.ReadBool(ValueName);
}

// Changes the stored value alone; GInternetAllowed keeps its state until UseWinInet is called
// again.
void SetRegUseInternet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName, bool Allowed)
{
    TOrvRegistryQV Registry;
    Registry.SetRootKey(RootKey);
    Registry.GotoKey(KeyPath, true);
    Registry.WriteBool(ValueName, Allowed);
}

bool UseWinInet(HKEY RootKey, const WideString& KeyPath, const WideString& ValueName)
{
    const bool Allowed = GetRegUseInternet(RootKey, KeyPath, ValueName);
    // The library starts before the flag goes up, so internet use does not count as allowed while
    // the library is still down. Switching off only lowers the flag; a request already running
    // carries on.
    if (Allowed)
        InternetStartLibrary();
    GInternetAllowed = Allowed;
    return Allowed;
}

bool InternetUseAllowed()
{
    return GInternetAllowed;
}

bool InternetIsConnected()
{
    return GInternetAllowed && InternetGetConnectedState();
}

WideString InternetDisabledMessage()
{
    return GDisabledMessage.empty() ? WideLoadResString(&SInternetDisabled) : GDisabledMessage;
}

void SetInternetDisabledMessage(const WideString& Text)
{
    GDisabledMessage = Text;
}

void OpenURL(const WideString& Url)
{
    if (!InternetUseAllowed())
        throw EOrvGeneralError(InternetDisabledMessage());
    ShellOpenFile(Url, u"", u"", SW_SHOW);
}

void OpenUserURL(const WideString& Url)
{
    if (!InternetUseAllowed() && Orv_WideLowerCase(Url.substr(0, 4)) == u"http" &&
        WideMessageDlg(WideLoadResString(&SBrowserWillConnect),
                       mtConfirmation, mbYesNoCancel, 0) != mrYes)
        Abort();
    ShellOpenFile(Url, u"", u"", SW_SHOW);
}

void SetCredentialsPrompt(TCredentialsPrompt Prompt)
{
    CredentialsPrompt() = Prompt ? std::move(Prompt) : TCredentialsPrompt(&AskCredentials);
}

WideString UrlEncodeFormValue(const WideString& Value)
{
    static const char Hex[] = "0123456789ABCDEF";
    // A character the code page lacks would reach the server as another one
    // (a changed password) or not at all.
    const AnsiString Bytes = WideStringToStringEx(Value, ConversionCodePage());
    // Converting back and comparing finds a character that was lost or replaced, before anything
    // is sent.
    if (StringToWideStringEx(Bytes, ConversionCodePage()) != Value)
        throw EOrvGeneralError(WideLoadResString(&SValueOutsideCodePage));
    WideString Encoded;
    for (const char Byte : Bytes) {
        const auto B = static_cast<unsigned char>(Byte);
        // Everything but letters, digits and these four marks is escaped, a space included. For
        // "&", byte 0x26, B >> 4 is 2 and B & 15 is 6, which gives %26. B must be unsigned, or a
        // byte such as 0xE9 could index Hex with a negative number.
        if ((B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') || (B >= '0' && B <= '9') || B == '-' || B == '_' ||
            B == '.' || B == '~') {
            Encoded += static_cast<WideChar>(B);
        } else {
            Encoded += u'%';
            Encoded += static_cast<WideChar>(Hex[B >> 4]);
            Encoded += static_cast<WideChar>(Hex[B & 15]);
        }
    }
    return Encoded;
}

// ---- one request on its thread ------------------------------------------------------

class TOrvWinInetRequestThread : public TThread {
public:
    // Everything below is set on the user-interface thread before Start.
    TOrvWinInetRequestSender* Sender = nullptr; // touched on the user-interface thread only
    // The thread's own copy. The prompt changes it on the user-interface thread while the worker
    // waits in Synchronize, and the new name and password do not travel back to the requestor's
    // FConnection.
    TOrvInetConnection Connection;
    WideString Verb;
    WideString ObjectName;
    WideString Body;
    TStream* Stream = nullptr;
    TDownloadOption DownloadOption = doStream;
    bool Quiet = false;

    // On the user-interface thread: after this the thread reports nothing and
    // writes nothing more into the stream.
    void Stop()
    {
        // Taking the lock waits for a write in progress; the next OnData call then finds
        // Terminated set and leaves the stream alone. So the caller may close the stream once Stop
        // has returned.
        std::lock_guard Guard(FStreamLock);
        Sender = nullptr;
        Terminate();
        FTransfer.Abort();
    }

protected:
    // Only the failure is reported here. The request ends afterwards through OnTerminate, which
    // brings ThreadDone the mark that ThreadFailed set.
    void Execute() override
    {
        try {
            Run();
        } catch (const Exception& E) {
            Synchronize([&] {
                if (!Terminated() && Sender != nullptr)
                    Sender->ThreadFailed(E);
            });
        }
    }

private:
    void ReportProgress(Int64 Received, Int64 Total)
    {
        Synchronize([&] {
            if (!Terminated() && Sender != nullptr && Sender->OnProgress)
                Sender->OnProgress(Sender, Received, Total);
        });
    }

    // Sends the request, and repeats it with new credentials as long as the server answers 401 and
    // the user fills in the prompt. It returns on success or a stop and throws on a failure or a
    // cancelled prompt.
    void Run()
    {
        const AnsiString BodyBytes = WideStringToStringEx(Body, ConversionCodePage());
        for (;;) {
            THttpRequest Request;
            Request.Url = Utf16ToUtf8((Connection.Secure ? u"https://" : u"http://") + Connection.Server + u":" +
                                      NumberText(Connection.Port) + u"/" + ObjectName);
            Request.Verb = Utf16ToUtf8(Verb);
            // The form type goes with every request, GET included, as the servers expect.
            Request.Headers = {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"};
            Request.Body = BodyBytes;
            Request.UserName = Utf16ToUtf8(Connection.UserName);
            Request.Password = Utf16ToUtf8(Connection.Password);
            Request.Agent = Utf16ToUtf8(Connection.Agent);

            bool Challenged = false;
            bool StoppedOnPurpose = false;
            // These handlers refer to this round's two flags, so they are set anew before each
            // Perform. A quiet request may not ask the user, so its 401 page is delivered like any
            // other answer. For doSizeOnly the report made here, with the total and 0 bytes, is
            // the only one.
            FTransfer.OnResponse = [&](int Status, Int64 Total) {
                Challenged = Status == 401 && !Quiet;
                if (!Challenged && DownloadOption != doNone)
                    ReportProgress(0, Total);
            };
            FTransfer.OnData = [&](const char* Data, std::size_t Size) {
                // The page of a 401 is read but dropped, or it would stand in the stream ahead of
                // the real answer.
                if (Challenged)
                    return true;
                // With no stream to fill, the first data ends the transfer; the flag lets the
                // check after Perform tell this cancellation from a failure.
                if (DownloadOption != doStream) {
                    StoppedOnPurpose = true;
                    return false;
                }
                std::lock_guard Guard(FStreamLock);
                if (Terminated())
                    return false;
                Stream->WriteBuffer(Data, static_cast<int>(Size));
                return true;
            };
            FTransfer.OnProgress = [&](Int64 Received, Int64 Total) {
                if (!Challenged && DownloadOption == doStream)
                    ReportProgress(Received, Total);
            };
            const THttpResult Result = FTransfer.Perform(Request);
            if (Terminated())
                return;
            // Only errors of the transfer itself count: a status such as 500 passes as success,
            // with its page as the result.
            if (Result.Error != 0 && !(StoppedOnPurpose && Result.Error == ERROR_INTERNET_OPERATION_CANCELLED))
                throw EOrvGeneralError(InternetErrorText(Result.Error));
            if (!Challenged)
                return;
            bool Given = false;
            Synchronize([&] {
                // A request stopped by now asks nothing. Given stays false, and the exception
                // below goes unreported because Execute checks Terminated too.
                Given = !Terminated() && CredentialsPrompt()(Connection.Server, Connection.UserName,
                                                             Connection.Password);
            });
            if (!Given)
                throw EOrvGeneralError(WideLoadResString(&SRequestCancelled));
        }
    }

    THttpTransfer FTransfer;
    std::mutex FStreamLock;
};

// ---- the sender -------------------------------------------------------------------

TOrvWinInetRequestSender::~TOrvWinInetRequestSender()
{
    StopRequest();
}

void TOrvWinInetRequestSender::StartRequest(const TOrvInetConnection& Connection, bool Quiet,
                                            TDownloadOption DownloadOption, TStream* Stream, const WideString& Body,
                                            const WideString& Verb, const WideString& ObjectName)
{
    if (FThread != nullptr)
        throw Exception(u"Internal Error: Can only process one request at a time.");
    if (DownloadOption == doStream && Stream == nullptr)
        throw EOrvInternalError(u"Internal Error: A download needs a target stream.");
    auto* Thread = new TOrvWinInetRequestThread;
    Thread->Sender = this;
    Thread->Connection = Connection;
    Thread->Verb = Verb;
    Thread->ObjectName = ObjectName;
    Thread->Body = Body;
    Thread->Stream = Stream;
    Thread->DownloadOption = DownloadOption;
    Thread->Quiet = Quiet;
    Thread->OnTerminate = [Thread] {
        if (Thread->Sender != nullptr)
            Thread->Sender->ThreadDone(Thread->Stream);
    };
    FThread = Thread;
    FErrorsOccurred = false;
    Thread->Start();
}

void TOrvWinInetRequestSender::StopRequest()
{
    if (FThread == nullptr)
        return;
    // The thread is let go, not waited for: Busy turns false at once, and a new request may start
    // while the old thread winds down.
    FThread->Stop();
    FThread = nullptr;
}

void TOrvWinInetRequestSender::ThreadDone(TStream* Stream)
{
    // FThread must be released before the handler runs, because StepDone may start the next step
    // at once and StartRequest refuses while FThread is set.
    StopRequest();
    if (!OnRequestDone)
        return;
    try {
        OnRequestDone(this, Stream, FErrorsOccurred);
    } catch (const std::exception& E) {
        // A handler that throws, for example because the next step could not start, is called
        // again with the error flag, so that StepDone can end the chain.
        Application()->ShowException(E);
        try {
            OnRequestDone(this, nullptr, true);
        } catch (const std::exception& Again) {
            Application()->ShowException(Again);
        }
    }
}

void TOrvWinInetRequestSender::ThreadFailed(const Exception& E)
{
    FErrorsOccurred = true;
    if (OnException)
        OnException(this, E);
}

// ---- the requestor ------------------------------------------------------------------

TOrvMultiPostRequestor::TOrvMultiPostRequestor(TComponent* AOwner)
    : TComponent(AOwner), FSender(new TOrvWinInetRequestSender(this))
{
    FSender->OnRequestDone = [this](TObject*, TStream* Stream, bool Errors) { StepDone(Stream, Errors); };
    FSender->OnException = [this](TObject*, const Exception& E) { StepFailed(E); };
    FSender->OnProgress = [this](TObject*, Int64 Bytes, Int64 Total) { StepProgress(Bytes, Total); };
    // Opened right away, so that StartStep has a stream to hand out even after a chain that
    // downloaded nothing.
    FTempFileName = GetGarbageCollectedTempFile(u".tmp");
    FTempFile = std::make_unique<TOrvFileStream>(FTempFileName, fmOpenReadWrite);
}

TOrvMultiPostRequestor::~TOrvMultiPostRequestor()
{
    StopRequest();
    FTempFile.reset();
    WideDeleteFile(FTempFileName);
}

void TOrvMultiPostRequestor::ClearSteps()
{
    FBodies.clear();
    FMessages.clear();
}

// Both lists grow together, since StartStep reads them with the same index.
void TOrvMultiPostRequestor::AddStep(const WideString& Body, const WideString& Message)
{
    FBodies.push_back(Body);
    FMessages.push_back(Message);
}

void TOrvMultiPostRequestor::StartFirstRequest(int Port, const WideString& Server, const WideString& ObjectName,
                                               const WideString& UserName, const WideString& Password)
{
    if (FConnected)
        throw EOrvInternalError(u"Internal Error: Previous request is already in progress.");
    if (!InternetUseAllowed())
        throw EOrvGeneralError(InternetDisabledMessage());
    // Secure is taken once for the whole chain, while StartStep reads Quiet and DownloadOption
    // afresh for each step.
    FConnection = {Server, Port, Secure, UserName, Password, Application()->Title()};
    FObjectName = ObjectName;
    FConnected = true;
    FStep = 0;
    StartStep();
}

void TOrvMultiPostRequestor::StartStep()
{
    // Reached after the last step, or at once when there are none. Disconnect comes first so that
    // the handler can start a new chain.
    if (FStep >= FBodies.size()) {
        Disconnect();
        if (OnRequestDone)
            OnRequestDone(this, FTempFile.get(), false);
        return;
    }
    if (OnMessage)
        OnMessage(this, FMessages[FStep]);
    // With doStream and three bodies, steps 0 and 1 run as doNone without a stream and step 2
    // fills the file; the other options apply to each step unchanged.
    const bool Last = FStep + 1 == FBodies.size();
    TStream* Target = nullptr;
    TDownloadOption Option = DownloadOption;
    if (Last && DownloadOption == doStream) {
        // The old stream is closed before the same file is created anew, so the answer starts in
        // an empty file.
        FTempFile.reset();
        FTempFile = std::make_unique<TOrvFileStream>(FTempFileName, fmCreate);
        Target = FTempFile.get();
    } else if (DownloadOption == doStream) {
        // Steps before the last one download nothing.
        Option = doNone;
    }
    try {
        FSender->StartRequest(FConnection, Quiet, Option, Target, FBodies[FStep],
                              FBodies[FStep].empty() ? u"GET" : u"POST", FObjectName);
    } catch (...) {
        // Otherwise the requestor would stay busy with no request running.
        Disconnect();
        throw;
    }
}

// The sender's stream is ignored, as StartStep hands out FTempFile itself. The first failed step
// ends the chain, and its null stream keeps a partly written file from passing for an answer.
void TOrvMultiPostRequestor::StepDone(TStream*, bool ErrorsOccurred)
{
    if (ErrorsOccurred) {
        Disconnect();
        if (OnRequestDone)
            OnRequestDone(this, nullptr, true);
        return;
    }
    ++FStep;
    StartStep();
}

void TOrvMultiPostRequestor::StepFailed(const Exception& E)
{
    if (!Quiet)
        Application()->ShowException(E);
    if (OnException)
        OnException(this, E);
}

void TOrvMultiPostRequestor::StepProgress(Int64 Bytes, Int64 Total)
{
    // The first report, with 0 bytes, shows no text. Kilobytes are cut to whole ones: 5000 / 1024
    // shows as 4.
    if (OnMessage && DownloadOption == doStream && Bytes > 0)
        OnMessage(this, Format(WideLoadResString(&SReceivedKB), {static_cast<int>(Bytes / 1024)}));
    if (OnProgress)
        OnProgress(this, Bytes, Total);
}

void TOrvMultiPostRequestor::StopRequest()
{
    // Without its sender (freed, and its request stopped, with the
    // requestor's owned components) there is nothing left to stop.
    if (FSender != nullptr)
        FSender->StopRequest();
    Disconnect();
}

void TOrvMultiPostRequestor::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSender)
        FSender = nullptr;
}
