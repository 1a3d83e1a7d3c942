// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests that talk
// to a real server through the internet layer. Each connection carries one
// request and is answered by the test's handler on a thread of its own; with
// a certificate and key it speaks TLS. Answers can be sent slowly, a piece at
// a time, so tests can abort a download half-way.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TLoopbackRequest {
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // The value of the first header of that name (any case), empty when absent.
    std::string Header(const std::string& Name) const;
};

struct TLoopbackResponse {
    int Status = 200;
    std::string Reason = "OK";
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool SendContentLength = true;
    // With a piece size, the body goes out in pieces with the delay between them.
    std::size_t PieceSize = 0;
    int PieceDelayMs = 0;
};

class TLoopbackHttpServer {
public:
    using THandler = std::function<TLoopbackResponse(const TLoopbackRequest&)>;

    explicit TLoopbackHttpServer(THandler Handler);
    // Serves TLS with the certificate chain and key of these PEM files.
    TLoopbackHttpServer(THandler Handler, const std::string& CertFile, const std::string& KeyFile);
    ~TLoopbackHttpServer();
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" + Path (https for a TLS server).
    std::string Url(const std::string& Path) const;
    std::vector<TLoopbackRequest> Requests() const;

private:
    void Start();
    void AcceptLoop();
    void Serve(int Socket);

    THandler FHandler;
    void* FTlsContext = nullptr;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::thread FAcceptor;
    mutable std::mutex FLock;
    std::vector<std::thread> FConnections;
    std::vector<TLoopbackRequest> FRequests;
};

// Makes a certificate authority and a server certificate for 127.0.0.1 signed
// by it, with the openssl command, in Folder: ca.pem, server.pem, server.key.
// Also other-ca.pem, an authority that signed nothing of this server.
void MakeTestCertificates(const std::string& Folder);

// A handler that gives every request the same answer.
inline TLoopbackHttpServer::THandler AnswerAlways(TLoopbackResponse Response)
{
    return [Response = std::move(Response)](const TLoopbackRequest&) { return Response; };
}

// A failing server's error page: status 500 with Body and, as such pages
// often come, without a length.
inline TLoopbackResponse ServerErrorPage(std::string Body)
{
    TLoopbackResponse Response;
    Response.Status = 500;
    Response.Reason = "Internal Server Error";
    Response.Body = std::move(Body);
    Response.SendContentLength = false;
    return Response;
}
