// Fetching one address: the requestor component for a single GET or POST,
// the blocking fetch under a small progress window, the quiet blocking fetch
// for background threads, the fetch on an idle-priority thread whose result
// comes back through a callback, URL splitting, and the page that records a
// server's unexpected answer. "file://" addresses are read from disk, also
// while internet use is off, so every fetch can be pointed at a file.
#pragma once

#include <cstdint>

#include "OrvQVForms.h"
#include "OrvQVInet.h"

class TOrvLabel;
class TOrvProgressBar;
class TOrvButton;

// The scheme with its "://" ("http://" when the URL has none), the host, the
// port (443 for https, 80 for http, the number after a ":" in the host) and
// the object name after the host's "/". For "file://" the port is 0, the host
// empty and the object name the rest. Other schemes raise EOrvInternalError
// "Internal Error: Port [%s] not supported.".
void GetHttpUrlParts(const WideString& Url, WideString& Scheme, WideString& Host, int& Port, WideString& ObjectName);
// The local path of a "file://" URL, else "".
WideString FileUrl(const WideString& Url);
// True when TimeOutSeconds (0: none) have passed since the tick count
// StartTicks (GetTickCount64) at which the fetch started.
bool TimeOutExpired(std::uint64_t StartTicks, int TimeOutSeconds);

class TOrvFetchUrl : public TOrvMultiPostRequestor {
public:
    using TOrvMultiPostRequestor::TOrvMultiPostRequestor;
    // A one-step chain to Url (a POST when PostBody is not empty); secure for https.
    void FetchHttpUrl(const WideString& Url, const WideString& UserName, const WideString& Password,
                      const WideString& PostBody);
};

class TOrvWebDownloadProgressForm : public TOrvFormQV {
public:
    explicit TOrvWebDownloadProgressForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* Label1() const { return FLabel1; }
    TOrvProgressBar* ProgressBar1() const { return FProgressBar1; }
    TOrvButton* CancelBtn() const { return FCancelBtn; }
    // Shows the bar once a total is known: position = received x 1000 / total.
    void ShowProgress(Int64 Received, Int64 Total);

    std::function<void()> OnCancel;
    void CancelBtnClick(TObject* Sender);

private:
    TOrvLabel* FLabel1 = nullptr;
    TOrvProgressBar* FProgressBar1 = nullptr;
    TOrvButton* FCancelBtn = nullptr;
};

// Fills Strings and/or Stream (either may be null) with the answer, under the
// progress window. A failed or cancelled fetch is the silent abort (the
// requestor showed the failure); TimeOutSeconds above 0 raises
// EOrvGeneralError "Request timed out." when exceeded.
void FetchUrl(TOrvStrings* Strings, const WideString& Url, const WideString& UserName, const WideString& Password,
              const WideString& PostBody, const WideString& Caption, TCustomForm* OwnerForm, TStream* Stream,
              int TimeOutSeconds);
// Fills Stream; false on any failure, never shows anything. Must not run on
// the user-interface thread. Without a network connection nothing is fetched
// and the result is true with Stream untouched.
bool FetchUrlIntoStrings_Quiet(TStream* Stream, const WideString& Url, const WideString& UserName,
                               const WideString& Password, const WideString& PostBody);

using TWebStatDoneEvent = std::function<void(TStream* Stream)>;
// Fetches on an idle-priority thread; OnDone gets the answer (null on
// failure) on the user-interface thread and must copy what it needs. The
// answer is the component owned by Owner: freeing it (with its owner) before
// the fetch ends drops the answer and calls nothing.
TComponent* FetchUrlInBackground(const WideString& Url, const WideString& UserName, const WideString& Password,
                                 const WideString& PostBody, TComponent* Owner, TWebStatDoneEvent OnDone);

// Saves the lines as "<title>_problem.htm" in the documents folder and raises
// EOrvGeneralError pointing at it.
[[noreturn]] void ShowErrorForDownload(TOrvStrings* Lines);
// Position 0, then the whole file.
void LoadStreamFromFile(TStream* Stream, const WideString& FileName);
