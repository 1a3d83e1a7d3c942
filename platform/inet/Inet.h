// The internet library: HTTP and HTTPS requests over libcurl.
//
// A request runs to its end on the thread that performs it; the suite's
// requestors give each one a worker thread of its own. The library is started
// (curl_global_init) only when the program allows internet use, so nothing of
// it runs while the switch is off. Certificates are always verified, against
// the system's authorities or the file set with SetInternetCAFile. A request
// that starts on https follows redirects to https only. Proxies come from the
// environment (http_proxy, https_proxy, no_proxy).
//
// Failures are numbered in the internet library's range (12001 and up) and
// have texts of their own; an answer's status code is not judged: a 404 or
// 500 page is delivered like any other.
#pragma once

#include "SysTypes.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

inline constexpr Cardinal ERROR_INTERNET_OUT_OF_HANDLES = 12001;
inline constexpr Cardinal ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr Cardinal ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr Cardinal ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr Cardinal ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr Cardinal ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr Cardinal ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
inline constexpr Cardinal ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr Cardinal ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr Cardinal ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr Cardinal ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr Cardinal ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr Cardinal ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
inline constexpr Cardinal ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr Cardinal ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr Cardinal ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr Cardinal ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr Cardinal ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// Starts the library once (any thread; later calls do nothing).
void InternetStartLibrary();
bool InternetLibraryStarted();
// The library's version as "major.minor.patch", and as a full version
// (major, minor, release, build in 16 bits each); reading it starts nothing.
WideString InternetLibraryVersion();
Int64 InternetLibraryFullVersion();
// The same for the TLS and certificate library beneath it.
Int64 TlsLibraryFullVersion();

// True when a network interface other than the loopback one is up with an
// address: the computer may reach the internet.
bool InternetGetConnectedState();

// The text of one of the numbers above; "" for a number outside the range.
WideString InternetErrorText(Cardinal Code);

// Trust only the authorities of this PEM file (empty: the system's own).
void SetInternetCAFile(const UTF8String& FileName);

struct THttpRequest {
    UTF8String Url;            // http:// or https:// only
    AnsiString Verb = "GET";   // GET or POST
    std::vector<AnsiString> Headers;
    AnsiString Body;           // sent as is with a POST
    UTF8String UserName;       // with a name, Basic credentials go with the request
    UTF8String Password;
    UTF8String Agent;
};

struct THttpResult {
    Cardinal Error = 0;        // 0 or one of the numbers above
    int Status = 0;            // the server's status code, 0 when none came
    UTF8String Detail;         // the library's own words on a failure, for logs
};

// One request. Perform runs it on the calling thread; Abort may be called from
// any other thread and makes Perform return ERROR_INTERNET_OPERATION_CANCELLED
// within about a second, also while the server is silent.
class THttpTransfer {
public:
    // Called once before the body's first byte (and at the latest at the end)
    // with the status and the announced size (0 when none was announced).
    std::function<void(int Status, Int64 ContentLength)> OnResponse;
    // Each piece of the body; false stops the transfer (as an abort).
    std::function<bool(const char* Data, std::size_t Size)> OnData;
    // Bytes of the body received so far and the announced size (0: unknown).
    std::function<void(Int64 Received, Int64 Total)> OnProgress;

    THttpResult Perform(const THttpRequest& Request);
    void Abort() { FAborted = true; }
    bool Aborted() const { return FAborted; }

private:
    std::atomic<bool> FAborted{false};
};
