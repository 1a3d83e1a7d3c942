/*
 * Fetches one address in three ways: blocking under a modal progress window, blocking without a
 * window for worker threads, and in the background with a callback. A local file address is
 * answered straight from disk in each of them. The other addresses go through a helper that owns
 * the requestor, copies its answer into the caller's strings or stream and sets marks on which the
 * blocking fetches wait. The background fetch is the quiet one run on a thread of its own, tied to
 * a component whose destruction drops the result.
 */
#include "OrvQVFetchUrl.h"

#include "Clock.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvComCtrls.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "Threads.h"
#include "WidgetSet.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvQVFetchUrl, SConnecting, "Connecting...");
// Raised by FetchUrl when its time limit runs out.
ORV_RESOURCESTRING(OrvQVFetchUrl, SRequestTimedOut, "Request timed out.");
ORV_RESOURCESTRING(OrvQVFetchUrl, SDownloadFailed, "Unable to download information from server. You may try again later.\r\n\r\n" "For details see this file: %s");
} // namespace

namespace {

constexpr WideStringView FileScheme = u"file://";

// Only S is lowered, so Prefix must already be in lower case.
bool StartsWithText(const WideString& S, WideStringView Prefix)
{
    return S.size() >= Prefix.size() && Orv_WideLowerCase(S.substr(0, Prefix.size())) == Prefix;
}

// One fetch into a string list and/or a stream, with done and failed marks.
class TFetchUrlIntoString : public TObject {
public:
    // Strings and Stream stay the caller's and must outlive this object, since the answer is
    // written to them when it arrives.
    TFetchUrlIntoString(TOrvStrings* Strings, TStream* Stream) : FStrings(Strings), FStream(Stream)
    {
        FFetch->OnRequestDone = [this](TObject*, TStream* Answer, bool Errors) { RequestDone(Answer, Errors); };
    }
    ~TFetchUrlIntoString() override { delete FFetch; }

    TOrvFetchUrl* Fetch() const { return FFetch; }
    bool Done() const { return FDone; }
    bool Failed() const { return FFailed; }
    // A cancelled fetch counts as done and failed, so the wait in FetchUrl ends and turns into the
    // silent abort.
    void Cancel()
    {
        FDone = true;
        FFailed = true;
        FFetch->StopRequest();
    }

private:
    void RequestDone(TStream* Answer, bool Errors)
    {
        FDone = true;
        FFailed = Errors || Answer == nullptr;
        if (FFailed)
            return;
        if (FStrings != nullptr) {
            // The strings are read from the answer's start. The copy below passes a count of 0,
            // which takes the whole source from its beginning, so reading it here first costs the
            // stream nothing.
            Answer->SetPosition(0);
            FStrings->LoadFromStream(Answer);
        }
        if (FStream != nullptr)
            FStream->CopyFrom(Answer, 0);
        Answer->SetPosition(0);
    }

    TOrvFetchUrl* FFetch = new TOrvFetchUrl(nullptr);
    TOrvStrings* FStrings;
    TStream* FStream;
    // Atomic because the quiet fetch polls the marks from its worker thread while the
    // user-interface thread sets them.
    std::atomic<bool> FDone{false};
    std::atomic<bool> FFailed{false};
};

class TWebStatThread : public TThread {
public:
    WideString Url;
    WideString UserName;
    WideString Password;
    WideString Body;
    TWebStatDoneEvent OnDone;

protected:
    // Runs on the worker thread. The answer lives on this stack, and Synchronize returns only
    // after the callback has run, so the pointer is good during the callback and no longer.
    void Execute() override
    {
        try {
            TMemoryStream Answer;
            const bool Fetched = FetchUrlIntoStrings_Quiet(&Answer, Url, UserName, Password, Body);
            Synchronize([&] {
                // Looked at on the user-interface thread, so an owner freed there before this
                // point has already marked the thread as terminated and the callback is skipped.
                if (!Terminated() && OnDone)
                    OnDone(Fetched ? &Answer : nullptr);
            });
        } catch (...) {
            // A background fetch reports its failure through OnDone or not at all.
        }
    }
};

// Ties a background fetch to the component that asked for it.
class TWebStatThreadOwner : public TComponent {
public:
    TWebStatThreadOwner(TComponent* AOwner, TWebStatThread* Thread) : TComponent(AOwner), FThread(Thread)
    {
        // The pointer is cleared before the delete so that the destructor leaves the ending thread
        // alone.
        Thread->OnTerminate = [this] {
            FThread = nullptr;
            delete this;
        };
    }
    ~TWebStatThreadOwner() override
    {
        if (FThread == nullptr)
            return;
        // The owner goes first here: without its handler the thread cannot delete this object a
        // second time, and the terminate mark keeps it from calling OnDone. The destructor does
        // not wait for the fetch to end.
        FThread->OnTerminate = nullptr;
        FThread->Terminate();
    }

private:
    TWebStatThread* FThread;
};

} // namespace

// The scheme keeps the case it was given; only the comparisons use the lowered copy. For
// "host:8080/a/b" the scheme is the default one, the port first 80 and then 8080, the host "host"
// and the object name "a/b".
void GetHttpUrlParts(const WideString& Url, WideString& Scheme, WideString& Host, int& Port, WideString& ObjectName)
{
    const auto SchemeEnd = Url.find(u"://");
    WideString Rest;
    if (SchemeEnd == WideString::npos) {
        Scheme = u"http://";
        Rest = Url;
    } else {
        Scheme = Url.substr(0, SchemeEnd + 3);
        Rest = Url.substr(SchemeEnd + 3);
    }
    const WideString Lower = Orv_WideLowerCase(Scheme);
    if (Lower == FileScheme) {
        Port = 0;
        Host.clear();
        ObjectName = Rest;
        return;
    }
    if (Lower == u"https://")
        Port = 443;
    else if (Lower == u"http://")
        Port = 80;
    else
        throw EOrvInternalError(u"Internal Error: Port [" + Scheme + u"] not supported.");
    const auto Slash = Rest.find(u'/');
    // Without a slash the position is npos, so the whole rest is the host and the object name
    // stays empty.
    Host = Rest.substr(0, Slash);
    ObjectName = Slash == WideString::npos ? WideString() : Rest.substr(Slash + 1);
    const auto Colon = Host.find(u':');
    if (Colon != WideString::npos) {
        Port = StrToInt(Host.substr(Colon + 1));
        Host.resize(Colon);
    }
}

// An address with three slashes keeps the third, which makes the path absolute. Callers take the
// empty result to mean that this is no local file.
WideString FileUrl(const WideString& Url)
{
    return StartsWithText(Url, FileScheme) ? Url.substr(FileScheme.size()) : WideString();
}

// The limit itself still counts as in time: with 30 seconds, 30000 ms have not expired and 30001
// have. The sign is tested first, so a negative limit also means none, and the cast comes before
// the multiplication so that a large limit cannot overflow an int.
bool TimeOutExpired(std::uint64_t StartTicks, int TimeOutSeconds)
{
    return TimeOutSeconds > 0 && GetTickCount64() - StartTicks > static_cast<std::uint64_t>(TimeOutSeconds) * 1000;
}

void TOrvFetchUrl::FetchHttpUrl(const WideString& Url, const WideString& UserName, const WideString& Password,
                                const WideString& PostBody)
{
    WideString Scheme, Host, ObjectName;
    int Port = 0;
    // Parsed before the old steps are cleared, so an unsupported scheme raises with the requestor
    // unchanged.
    GetHttpUrlParts(Url, Scheme, Host, Port, ObjectName);
    ClearSteps();
    AddStep(PostBody, u"Please wait...");
    Secure = Orv_WideLowerCase(Scheme) == u"https://";
    StartFirstRequest(Port, Host, ObjectName, UserName, Password);
}

// ---- the progress window -----------------------------------------------------------

TOrvWebDownloadProgressForm::TOrvWebDownloadProgressForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    // The comma expression registers the control classes once, on the first form made, before the
    // base construction below builds the form that uses them.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvWebDownloadProgressForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvWebDownloadProgressForm>(u"TOrvWebDownloadProgressForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"Label1", &TOrvWebDownloadProgressForm::FLabel1)
            .Field(u"ProgressBar1", &TOrvWebDownloadProgressForm::FProgressBar1)
            .Field(u"CancelBtn", &TOrvWebDownloadProgressForm::FCancelBtn)
            .Method(u"CancelBtnClick", &TOrvWebDownloadProgressForm::CancelBtnClick)
            .Build();
    return Info;
}

void TOrvWebDownloadProgressForm::ShowProgress(Int64 Received, Int64 Total)
{
    // Without a known total there is no ratio to show, and the division below needs one above 0.
    if (Total <= 0)
        return;
    FProgressBar1->SetVisible(true);
    // Thousandths rather than percent: 256 of 1024 bytes gives 250.
    FProgressBar1->SetPosition(static_cast<int>(Received * 1000 / Total));
}

void TOrvWebDownloadProgressForm::CancelBtnClick(TObject*)
{
    if (OnCancel)
        OnCancel();
}

// ---- the fetches --------------------------------------------------------------------

void LoadStreamFromFile(TStream* Stream, const WideString& FileName)
{
    Stream->SetPosition(0);
    TOrvFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    Stream->CopyFrom(&File, 0);
}

void FetchUrl(TOrvStrings* Strings, const WideString& Url, const WideString& UserName, const WideString& Password,
              const WideString& PostBody, const WideString& Caption, TCustomForm* OwnerForm, TStream* Stream,
              int TimeOutSeconds)
{
    const WideString LocalFile = FileUrl(Url);
    if (!LocalFile.empty()) {
        if (Stream != nullptr)
            LoadStreamFromFile(Stream, LocalFile);
        if (Strings != nullptr)
            Strings->LoadFromFile(LocalFile);
        return;
    }
    // Declared before the fetcher and so destroyed after it: the fetcher's handlers refer to this
    // form.
    std::unique_ptr<TOrvWebDownloadProgressForm> Form(
        new TOrvWebDownloadProgressForm(OwnerForm != nullptr ? static_cast<TComponent*>(OwnerForm) : Application()));
    // With an owner form the modal run disables that form alone, otherwise the program's other
    // enabled windows.
    if (OwnerForm != nullptr)
        Form->SetOwnerForm(OwnerForm);
    Form->Label1()->SetCaption(WideLoadResString(&SConnecting));
    if (!Caption.empty())
        Form->SetCaption(Caption);
    TFetchUrlIntoString Fetcher(Strings, Stream);
    Form->OnCancel = [&Fetcher] { Fetcher.Cancel(); };
    Fetcher.Fetch()->OnMessage = [&Form](TObject*, const WideString& Text) { Form->Label1()->SetCaption(Text); };
    Fetcher.Fetch()->OnProgress = [&Form](TObject*, Int64 Received, Int64 Total) {
        Form->ShowProgress(Received, Total);
    };
    Form->StartModal();
    // The answer, its progress and the user's clicks all arrive as events:
    // the loop sleeps until one comes. With a time-out a timer wakes it now
    // and then to look at the clock.
    struct TWakeTimer {
        Cardinal Id = 0;
        ~TWakeTimer()
        {
            // The timer's callback writes to Wake, so a timer still pending must be stopped before
            // Wake goes.
            if (Id != 0)
                WidgetSet().KillTimer(Id);
        }
    } Wake;
    try {
        Fetcher.Fetch()->FetchHttpUrl(Url, UserName, Password, PostBody);
        const std::uint64_t Start = GetTickCount64();
        while (!Fetcher.Done()) {
            if (TimeOutExpired(Start, TimeOutSeconds)) {
                Fetcher.Fetch()->StopRequest();
                throw EOrvGeneralError(WideLoadResString(&SRequestTimedOut));
            }
            // Handling messages may deliver the answer or a cancel click, so Done is asked again
            // before the sleep; otherwise the loop would wait for an event that may not come.
            Application()->ProcessMessages();
            if (Fetcher.Done())
                break;
            // One timer is pending at a time. Its callback clears Id, so the next round arms a new
            // one and the clock is looked at about every 100 ms.
            if (TimeOutSeconds > 0 && Wake.Id == 0)
                Wake.Id = WidgetSet().SetTimer(100, [&Wake] { Wake.Id = 0; });
            WidgetSet().ProcessEvents(true);
        }
    } catch (...) {
        // Gives back the windows that the modal run disabled before the exception travels on.
        Form->StopModal();
        throw;
    }
    Form->StopModal();
    if (Fetcher.Failed())
        Abort();
}

bool FetchUrlIntoStrings_Quiet(TStream* Stream, const WideString& Url, const WideString& UserName,
                               const WideString& Password, const WideString& PostBody)
{
    const WideString LocalFile = FileUrl(Url);
    if (!LocalFile.empty()) {
        try {
            LoadStreamFromFile(Stream, LocalFile);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Without a connection nothing was fetched, which is a failure for the caller.
    if (!InternetIsConnected())
        return false;
    TFetchUrlIntoString* Fetcher = nullptr;
    bool Started = false;
    // The fetcher is made, started and later deleted on the user-interface thread, while this
    // thread only watches its marks. Calling this function from the user-interface thread would
    // block the very loop that brings the answer.
    SynchronizeCall([&] {
        Fetcher = new TFetchUrlIntoString(nullptr, Stream);
        Fetcher->Fetch()->Quiet = true;
        try {
            Fetcher->Fetch()->FetchHttpUrl(Url, UserName, Password, PostBody);
            Started = true;
        } catch (const std::exception&) {
        }
    });
    // A fetch that raised while starting leaves Started false and is not waited for, since no
    // answer would ever set its mark.
    while (Started && !Fetcher->Done())
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const bool Fetched = Started && !Fetcher->Failed();
    SynchronizeCall([&] { delete Fetcher; });
    return Fetched;
}

TComponent* FetchUrlInBackground(const WideString& Url, const WideString& UserName, const WideString& Password,
                                 const WideString& PostBody, TComponent* Owner, TWebStatDoneEvent OnDone)
{
    auto* Thread = new TWebStatThread;
    Thread->Url = Url;
    Thread->UserName = UserName;
    Thread->Password = Password;
    Thread->Body = PostBody;
    Thread->OnDone = std::move(OnDone);
    // The owner is made before the thread starts, so its terminate handler is in place even for a
    // fetch that ends at once.
    auto* ThreadOwner = new TWebStatThreadOwner(Owner, Thread);
    Thread->Start(true);
    return ThreadOwner;
}

void ShowErrorForDownload(TOrvStrings* Lines)
{
    // The documents folder comes without its trailing "/".
    const WideString FileName = MakePath(GetMyDocumentsDir()) + Application()->Title() + u"_problem.htm";
    // A page left from an earlier failure is removed first, so the name holds only the latest
    // answer.
    if (WideFileExists(FileName))
        ForceDeleteFile(FileName);
    Lines->SaveToFile(FileName);
    throw EOrvGeneralError(Format(WideLoadResString(&SDownloadFailed), {FileName}));
}
