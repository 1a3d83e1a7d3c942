/*
 * Runs one HTTP or HTTPS request through libcurl on the calling thread and turns its outcome into
 * an error number with a text. Perform creates a handle, sets its options and blocks in
 * curl_easy_perform; during that call libcurl calls back into WriteBody, which passes on status,
 * data and progress, and into CheckAbort, which polls the abort flag. Both receive the same
 * TTransferState. InternetStartLibrary has to run first, as Perform refuses to work otherwise. The
 * CA file is a process-wide setting behind a lock, copied for each transfer.
 */
#include "Inet.h"

#include "UnicodeText.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/x509_vfy.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

namespace {

std::once_flag GStartOnce;
// Atomic because Perform and InternetLibraryStarted read it without a lock.
std::atomic<bool> GStarted{false};
std::mutex GSettingsLock;
// Guarded by GSettingsLock; empty leaves libcurl's own choice of authorities in place.
UTF8String GCAFile;

// Lives on Perform's stack and reaches the callbacks as a plain pointer, which holds because
// curl_easy_perform returns only after the last callback.
struct TTransferState {
    THttpTransfer* Transfer;
    CURL* Handle;
    bool Answered = false;
    bool Stopped = false;
    Int64 Received = 0;
};

// Reports the status once, from whichever comes first: the first piece of body, or the end of a
// successful transfer without one. Libcurl gives a length of -1 when none was announced, and that
// is passed on as 0.
void Answer(TTransferState& State)
{
    if (State.Answered)
        return;
    State.Answered = true;
    long Status = 0;
    curl_off_t Length = -1;
    curl_easy_getinfo(State.Handle, CURLINFO_RESPONSE_CODE, &Status);
    curl_easy_getinfo(State.Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length);
    if (State.Transfer->OnResponse)
        State.Transfer->OnResponse(static_cast<int>(Status), Length > 0 ? Length : 0);
}

std::size_t WriteBody(char* Data, std::size_t Size, std::size_t Count, void* User)
{
    auto& State = *static_cast<TTransferState*>(User);
    const std::size_t Bytes = Size * Count;
    Answer(State);
    if (State.Transfer->Aborted() || (State.Transfer->OnData && !State.Transfer->OnData(Data, Bytes))) {
        State.Stopped = true;
        // Any result other than the number of bytes offered ends the transfer with
        // CURLE_WRITE_ERROR, which ErrorOf reports as a cancelled operation.
        return CURL_WRITEFUNC_ERROR;
    }
    State.Received += static_cast<Int64>(Bytes);
    if (State.Transfer->OnProgress) {
        curl_off_t Length = -1;
        curl_easy_getinfo(State.Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length);
        State.Transfer->OnProgress(State.Received, Length > 0 ? Length : 0);
    }
    return Bytes;
}

// Libcurl calls this about once a second even when no data moves, which bounds how long an abort
// waits on a silent server. A nonzero result ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int CheckAbort(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<TTransferState*>(User)->Transfer->Aborted() ? 1 : 0;
}

// Certificate failures are told apart as the verification saw them: an
// expired certificate, a name that does not match, or an unknown authority.
// The library checks the name itself after a chain that verified, and then
// records its own "unspecified" result.
Cardinal CertificateError(CURL* Handle)
{
    long Verify = X509_V_OK;
    curl_easy_getinfo(Handle, CURLINFO_SSL_VERIFYRESULT, &Verify);
    if (Verify == X509_V_ERR_CERT_HAS_EXPIRED || Verify == X509_V_ERR_CERT_NOT_YET_VALID)
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    // This is reached only after the peer was rejected, so a chain that verified leaves the name
    // as the reason.
    if (Verify == X509_V_OK || Verify == X509_V_ERR_UNSPECIFIED || Verify == X509_V_ERR_HOSTNAME_MISMATCH || Verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    return ERROR_INTERNET_INVALID_CA;
}

// Must run before the handle is cleaned up, since a certificate failure is looked up on it.
// Several libcurl codes share one number, and a code without a case becomes the internal error.
Cardinal ErrorOf(CURLcode Code, CURL* Handle)
{
    switch (Code) {
    case CURLE_OK: return 0;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PEER_FAILED_VERIFICATION: return CertificateError(Handle);
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_OUT_OF_MEMORY: return ERROR_INTERNET_OUT_OF_HANDLES;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

} // namespace

void InternetStartLibrary()
{
    std::call_once(GStartOnce, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Set after curl_global_init has returned, so a thread that reads true does not find the
        // initialisation still under way.
        GStarted = true;
    });
}

bool InternetLibraryStarted() { return GStarted; }

WideString InternetLibraryVersion()
{
    return Utf8ToUtf16(curl_version_info(CURLVERSION_NOW)->version);
}

Int64 InternetLibraryFullVersion()
{
    const unsigned Number = curl_version_info(CURLVERSION_NOW)->version_num;
    // The number holds one byte each for major, minor and patch. For example, 0x010203 becomes
    // 0x0001000200030000; the lowest 16 bits, the build, stay 0.
    return (static_cast<Int64>((Number >> 16) & 0xFF) << 48) | (static_cast<Int64>((Number >> 8) & 0xFF) << 32) |
           (static_cast<Int64>(Number & 0xFF) << 16);
}

bool InternetGetConnectedState()
{
    ifaddrs* List = nullptr;
    if (getifaddrs(&List) != 0)
        return false;
    bool Connected = false;
    // An interface without an address has a null ifa_addr, so that is tested before the family.
    // The walk uses its own pointer because freeifaddrs needs the head of the list.
    for (const ifaddrs* Entry = List; Entry != nullptr && !Connected; Entry = Entry->ifa_next)
        Connected = Entry->ifa_addr != nullptr &&
                    (Entry->ifa_addr->sa_family == AF_INET || Entry->ifa_addr->sa_family == AF_INET6) &&
                    (Entry->ifa_flags & IFF_UP) != 0 && (Entry->ifa_flags & IFF_LOOPBACK) == 0;
    freeifaddrs(List);
    return Connected;
}

Int64 TlsLibraryFullVersion()
{
    const unsigned long Number = OpenSSL_version_num();
    // The major number sits in the top four bits, the minor in the next eight, and the patch
    // starts at bit 4. For example, 0x10200030 becomes 0x0001000200030000.
    return (static_cast<Int64>((Number >> 28) & 0xF) << 48) | (static_cast<Int64>((Number >> 20) & 0xFF) << 32) |
           (static_cast<Int64>((Number >> 4) & 0xFFFF) << 16);
}

// ErrorOf does not produce ERROR_INTERNET_INCORRECT_PASSWORD: a 401 answer arrives as a status
// with no error.
WideString InternetErrorText(Cardinal Code)
{
    switch (Code) {
    case ERROR_INTERNET_OUT_OF_HANDLES: return u"No more handles could be generated at this time.";
    case ERROR_INTERNET_TIMEOUT: return u"The request has timed out.";
    case ERROR_INTERNET_INTERNAL_ERROR: return u"An internal error has occurred.";
    case ERROR_INTERNET_INVALID_URL: return u"The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return u"The URL scheme could not be recognized or is not supported.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return u"The server name could not be resolved.";
    case ERROR_INTERNET_INCORRECT_PASSWORD: return u"The request to connect and log on to the server was refused: the user name or password is not correct.";
    case ERROR_INTERNET_OPERATION_CANCELLED: return u"The operation was canceled.";
    case ERROR_INTERNET_CANNOT_CONNECT: return u"The attempt to connect to the server failed.";
    case ERROR_INTERNET_CONNECTION_ABORTED: return u"The connection with the server has been terminated.";
    case ERROR_INTERNET_CONNECTION_RESET: return u"The connection with the server has been reset.";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID: return u"The server's security certificate has expired or is not yet valid.";
    case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR: return u"The server redirected a secure request to an address that is not secure.";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID: return u"The server's security certificate was issued to a different name.";
    case ERROR_INTERNET_INVALID_CA: return u"The server's security certificate was not issued by a trusted authority.";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return u"The server response could not be parsed.";
    case ERROR_HTTP_REDIRECT_FAILED: return u"The redirection failed.";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return u"A secure connection to the server could not be established.";
    default: return {};
    }
}

// Affects transfers that start afterwards; a running one keeps the copy it took.
void SetInternetCAFile(const UTF8String& FileName)
{
    std::lock_guard Guard(GSettingsLock);
    GCAFile = FileName;
}

THttpResult THttpTransfer::Perform(const THttpRequest& Request)
{
    THttpResult Result;
    // Checked before curl_easy_init, which would otherwise initialise libcurl by itself and so
    // start the library behind the switch.
    if (!GStarted) {
        Result.Error = ERROR_INTERNET_INTERNAL_ERROR;
        Result.Detail = "the internet library was not started";
        return Result;
    }
    CURL* Handle = curl_easy_init();
    if (Handle == nullptr) {
        Result.Error = ERROR_INTERNET_OUT_OF_HANDLES;
        return Result;
    }
    TTransferState State{this, Handle};
    // Zeroed so that an empty text shows that libcurl wrote no message. It has to outlive the
    // transfer, as libcurl keeps the pointer.
    char ErrorText[CURL_ERROR_SIZE] = {};
    curl_slist* Headers = nullptr;
    for (const AnsiString& Header : Request.Headers)
        Headers = curl_slist_append(Headers, Header.c_str());
    UTF8String CAFile;
    {
        // The lock covers only the copy, so a long transfer does not block SetInternetCAFile.
        std::lock_guard Guard(GSettingsLock);
        CAFile = GCAFile;
    }

    curl_easy_setopt(Handle, CURLOPT_URL, Request.Url.c_str());
    // Without this limit libcurl would also accept its other schemes, such as file.
    curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // What was asked for over a protected connection must not arrive over an
    // open one.
    const bool Secure = Request.Url.size() >= 8 && curl_strnequal(Request.Url.c_str(), "https://", 8);
    // The comparison ignores case and covers the eight characters of the scheme prefix. A redirect
    // outside the allowed list fails with CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(Handle, CURLOPT_REDIR_PROTOCOLS_STR, Secure ? "https" : "http,https");
    curl_easy_setopt(Handle, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect ends in ERROR_HTTP_REDIRECT_FAILED.
    curl_easy_setopt(Handle, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.empty())
        curl_easy_setopt(Handle, CURLOPT_CAINFO, CAFile.c_str());
    // Limits the connection phase only. No limit is set for the whole transfer, so a server that
    // falls silent later is waited for until Abort.
    curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, ErrorText);
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers);
    if (!Request.Agent.empty())
        curl_easy_setopt(Handle, CURLOPT_USERAGENT, Request.Agent.c_str());
    if (!Request.UserName.empty()) {
        // Naming Basic alone lets libcurl send the credentials with the first request instead of
        // waiting for a 401.
        curl_easy_setopt(Handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(Handle, CURLOPT_USERNAME, Request.UserName.c_str());
        curl_easy_setopt(Handle, CURLOPT_PASSWORD, Request.Password.c_str());
    }
    // Any other verb is sent as a GET, and Body is then ignored.
    if (Request.Verb == "POST") {
        // The explicit size lets Body contain zero bytes. Libcurl does not copy the data, so
        // Request must stay unchanged until Perform returns.
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.Body.size()));
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Request.Body.c_str());
    } else {
        curl_easy_setopt(Handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &State);
    // Libcurl leaves out the progress callback by default; without this line CheckAbort would not
    // run.
    curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, &CheckAbort);
    curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, &State);

    const CURLcode Code = curl_easy_perform(Handle);
    // Covers answers without a body, for which WriteBody may never have run.
    if (Code == CURLE_OK)
        Answer(State);
    long Status = 0;
    curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Status);
    Result.Status = static_cast<int>(Status);
    // An abort wins over whatever libcurl returned, even success. For a request that began on
    // https, an unsupported protocol is taken to be a redirect's, since the first address had an
    // allowed scheme.
    Result.Error = Aborted() ? ERROR_INTERNET_OPERATION_CANCELLED
                   : Secure && Code == CURLE_UNSUPPORTED_PROTOCOL ? ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR
                                                                   : ErrorOf(Code, Handle);
    if (Code != CURLE_OK)
        Result.Detail = ErrorText[0] != 0 ? ErrorText : curl_easy_strerror(Code);
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Handle);
    return Result;
}
