/*
 * Accepts connections on a loopback port and answers each with what the test's handler returns,
 * plain or over TLS. Start opens the listener and the acceptor thread; AcceptLoop gives each
 * accepted socket a thread running Serve, which reads the request, records it, calls the handler
 * and writes the answer. FLock guards the recorded requests and the list of threads, and FStopping
 * tells the threads to end before the destructor joins them.
 */
#include "LoopbackHttpServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace {

bool SameName(const std::string& A, const std::string& B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

std::string Trimmed(const std::string& S)
{
    // A value of blanks only has to return early, as substr would throw for npos. For " 12 " the
    // kept characters are at 1 and 2, giving length 2.
    const auto First = S.find_first_not_of(" \t");
    if (First == std::string::npos)
        return {};
    return S.substr(First, S.find_last_not_of(" \t") - First + 1);
}

// One connection, plain or TLS.
class TConnection {
public:
    // Takes over the socket, which the destructor closes. With a context the TLS handshake runs
    // here; when it fails, Failed tells Serve to give up before any read.
    TConnection(int Socket, SSL_CTX* Context) : FSocket(Socket)
    {
        if (Context != nullptr) {
            FTls = SSL_new(Context);
            SSL_set_fd(FTls, Socket);
            if (SSL_accept(FTls) != 1) {
                SSL_free(FTls);
                FTls = nullptr;
                FFailed = true;
            }
        }
    }
    ~TConnection()
    {
        if (FTls != nullptr) {
            SSL_shutdown(FTls);
            SSL_free(FTls);
        }
        close(FSocket);
    }
    bool Failed() const { return FFailed; }
    long Read(char* Buffer, int Count)
    {
        if (FTls != nullptr)
            return SSL_read(FTls, Buffer, Count);
        return recv(FSocket, Buffer, Count, 0);
    }
    bool Write(const std::string& Data)
    {
        // One call may take only part of the data, so the next goes on from Done. MSG_NOSIGNAL
        // keeps a plain send from raising SIGPIPE; SSL_write has no such flag and relies on Start
        // ignoring the signal.
        std::size_t Done = 0;
        while (Done < Data.size()) {
            const long N = FTls != nullptr
                               ? SSL_write(FTls, Data.data() + Done, static_cast<int>(Data.size() - Done))
                               : send(FSocket, Data.data() + Done, Data.size() - Done, MSG_NOSIGNAL);
            if (N <= 0)
                return false;
            Done += static_cast<std::size_t>(N);
        }
        return true;
    }

private:
    int FSocket;
    SSL* FTls = nullptr;
    bool FFailed = false;
};

bool ReadRequest(TConnection& Connection, TLoopbackRequest& Request)
{
    std::string Data;
    char Buffer[4096];
    std::size_t HeaderEnd;
    // Searches all data so far, since the blank line that ends the head may be split between two
    // reads.
    while ((HeaderEnd = Data.find("\r\n\r\n")) == std::string::npos) {
        const long N = Connection.Read(Buffer, sizeof Buffer);
        if (N <= 0)
            return false;
        Data.append(Buffer, static_cast<std::size_t>(N));
    }
    std::size_t LineStart = 0;
    bool First = true;
    while (LineStart < HeaderEnd) {
        std::size_t LineEnd = Data.find("\r\n", LineStart);
        const std::string Line = Data.substr(LineStart, LineEnd - LineStart);
        LineStart = LineEnd + 2;
        if (First) {
            First = false;
            // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target is the 2 characters
            // from 4 on.
            const auto Blank1 = Line.find(' ');
            const auto Blank2 = Line.find(' ', Blank1 + 1);
            Request.Method = Line.substr(0, Blank1);
            Request.Target = Line.substr(Blank1 + 1, Blank2 - Blank1 - 1);
            continue;
        }
        const auto Colon = Line.find(':');
        if (Colon != std::string::npos)
            Request.Headers.emplace_back(Line.substr(0, Colon), Trimmed(Line.substr(Colon + 1)));
    }
    // The reads above may have brought part of the body. With a head of 100 bytes and a body of
    // 5000, a full first read holds 3996 body bytes, and the loop below fetches the other 1004.
    Request.Body = Data.substr(HeaderEnd + 4);
    const std::string Length = Request.Header("Content-Length");
    const std::size_t Wanted = Length.empty() ? 0 : std::stoul(Length);
    while (Request.Body.size() < Wanted) {
        const long N = Connection.Read(Buffer, sizeof Buffer);
        if (N <= 0)
            return false;
        Request.Body.append(Buffer, static_cast<std::size_t>(N));
    }
    return true;
}

} // namespace

std::string TLoopbackRequest::Header(const std::string& Name) const
{
    for (const auto& [Key, Value] : Headers)
        if (SameName(Key, Name))
            return Value;
    return {};
}

TLoopbackHttpServer::TLoopbackHttpServer(THandler Handler) : FHandler(std::move(Handler))
{
    Start();
}

TLoopbackHttpServer::TLoopbackHttpServer(THandler Handler, const std::string& CertFile, const std::string& KeyFile)
    : FHandler(std::move(Handler))
{
    SSL_CTX* Context = SSL_CTX_new(TLS_server_method());
    if (Context == nullptr || SSL_CTX_use_certificate_chain_file(Context, CertFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(Context, KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot load the test server's certificate");
    // Set before Start, because the connection threads read it.
    FTlsContext = Context;
    Start();
}

void TLoopbackHttpServer::Start()
{
    // A client that hangs up mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname tells which, once bind has run.
    Address.sin_port = 0;
    socklen_t Size = sizeof Address;
    if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
        listen(FListener, 16) != 0 || getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
        throw std::runtime_error("cannot start the loopback server");
    FPort = ntohs(Address.sin_port);
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
    // The order matters. shutdown wakes the acceptor from accept4, and only after its join is
    // FConnections final, so it can be walked without the lock. The TLS context goes last, when no
    // connection can use it any more.
    FStopping = true;
    shutdown(FListener, SHUT_RDWR);
    FAcceptor.join();
    close(FListener);
    for (std::thread& Connection : FConnections)
        Connection.join();
    if (FTlsContext != nullptr)
        SSL_CTX_free(static_cast<SSL_CTX*>(FTlsContext));
}

std::string TLoopbackHttpServer::Url(const std::string& Path) const
{
    return std::string(FTlsContext != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPort) + Path;
}

std::vector<TLoopbackRequest> TLoopbackHttpServer::Requests() const
{
    std::lock_guard Guard(FLock);
    return FRequests;
}

void TLoopbackHttpServer::AcceptLoop()
{
    while (!FStopping) {
        const int Socket = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Socket < 0)
            break;
        std::lock_guard Guard(FLock);
        FConnections.emplace_back([this, Socket] { Serve(Socket); });
    }
}

void TLoopbackHttpServer::Serve(int Socket)
{
    TConnection Connection(Socket, static_cast<SSL_CTX*>(FTlsContext));
    TLoopbackRequest Request;
    if (Connection.Failed() || !ReadRequest(Connection, Request))
        return;
    {
        // Recorded before the answer goes out, so a test that has its answer also finds the
        // request. The lock is released before the handler runs: handlers may run at the same time
        // and must guard their own state.
        std::lock_guard Guard(FLock);
        FRequests.push_back(Request);
    }
    const TLoopbackResponse Response = FHandler(Request);
    std::string Head = "HTTP/1.1 " + std::to_string(Response.Status) + " " + Response.Reason + "\r\n";
    for (const auto& [Key, Value] : Response.Headers)
        Head += Key + ": " + Value + "\r\n";
    // With the length left out, closing the connection is what ends the body for the client.
    if (Response.SendContentLength)
        Head += "Content-Length: " + std::to_string(Response.Body.size()) + "\r\n";
    Head += "Connection: close\r\n\r\n";
    if (!Connection.Write(Head))
        return;
    if (Response.PieceSize == 0) {
        Connection.Write(Response.Body);
        return;
    }
    // A body of 40 bytes in pieces of 16 goes out as 16, 16 and 8. FStopping is checked before
    // each piece, so the destructor need not wait for the whole of a slow answer.
    for (std::size_t At = 0; At < Response.Body.size() && !FStopping; At += Response.PieceSize) {
        if (!Connection.Write(Response.Body.substr(At, Response.PieceSize)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(Response.PieceDelayMs));
    }
}

void MakeTestCertificates(const std::string& Folder)
{
    // Folder must exist. The && makes the first failure end the run. Clients connect to an IP
    // address, so the certificate names it in subjectAltName; -nodes leaves the keys without a
    // passphrase, so the server can load them unattended.
    const std::string Commands =
        "cd '" + Folder + "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=OrvTestCA "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 2 "
        "-subj /CN=OtherCA && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext";
    if (std::system(("(" + Commands + ") >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("openssl could not make the test certificates");
}
