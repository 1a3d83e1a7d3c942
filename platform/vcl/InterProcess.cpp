/*
 * Hands a block of data to another process of the same user over Unix stream sockets. The sender
 * walks through the sockets in the runtime folder, sends a query to each and, on the expected
 * answer, follows with the data on the same connection. The listener accepts on a thread of its
 * own, serves one connection at a time and queues what it received. Its TState is shared with the
 * thread and the queued calls, so it lives until the last of them is done.
 */
#include "InterProcess.h"

#include "Threads.h"
#include "UnicodeText.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t QueryFrame = 1;
constexpr std::uint32_t CopyDataFrame = 2;
// A copy-data block larger than this is refused; file names are far smaller.
constexpr std::uint32_t MaxCopyData = 1 << 20;

bool ReadAll(int Socket, void* Buffer, std::size_t Size)
{
    auto* P = static_cast<char*>(Buffer);
    while (Size > 0) {
        // A stream may deliver fewer bytes than asked, hence the loop. Zero means that the peer
        // closed; a timeout comes back as a negative result.
        const ssize_t N = recv(Socket, P, Size, 0);
        if (N <= 0)
            return false;
        P += N;
        Size -= static_cast<std::size_t>(N);
    }
    return true;
}

bool WriteAll(int Socket, const void* Buffer, std::size_t Size)
{
    const auto* P = static_cast<const char*>(Buffer);
    while (Size > 0) {
        // With MSG_NOSIGNAL a peer that has gone gives an error here instead of SIGPIPE, which
        // would end the program.
        const ssize_t N = send(Socket, P, Size, MSG_NOSIGNAL);
        if (N <= 0)
            return false;
        P += N;
        Size -= static_cast<std::size_t>(N);
    }
    return true;
}

// Socket names keep only letters, digits, "." and "_" of the message name.
std::string SocketPrefix(const WideString& MessageName)
{
    std::string Prefix;
    for (const WideChar C : MessageName)
        if ((C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'.' ||
            C == u'_')
            Prefix += static_cast<char>(C);
    // The dash is not among the kept characters, so the prefix "Orv.Open-" does not match a socket
    // of "Orv.OpenFile-".
    return Prefix + "-";
}

bool FillAddress(sockaddr_un& Address, const std::string& Path)
{
    Address = {};
    Address.sun_family = AF_UNIX;
    // A path that fills sun_path completely is refused too, as the terminating zero needs a place.
    if (Path.size() >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

void SetTimeout(int Socket, int Seconds)
{
    timeval Time{Seconds, 0};
    setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Time, sizeof Time);
    setsockopt(Socket, SOL_SOCKET, SO_SNDTIMEO, &Time, sizeof Time);
}

} // namespace

std::string UserRuntimeFolder()
{
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string Folder = Runtime != nullptr && *Runtime != 0 ? std::string(Runtime) + "/orv"
                                                                   : "/tmp/orv-" + std::to_string(getuid());
    // The result is not looked at: the folder may exist already, and the checks below decide in
    // either case.
    mkdir(Folder.c_str(), 0700);
    // lstat does not follow a symbolic link, so a link in the folder's place is no directory here.
    // Mode 0755 & 077 leaves 055 and is refused; 0700 leaves 0.
    struct stat Info{};
    // Someone else's folder, or one that others may write, is not used.
    if (lstat(Folder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != getuid() ||
        (Info.st_mode & 077) != 0)
        return {};
    return Folder;
}

bool PeerIsUser(int Socket, uid_t User)
{
    ucred Credentials{};
    socklen_t Size = sizeof Credentials;
    // A failing getsockopt, as on a descriptor that is no socket, counts as a foreign peer.
    return getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &Credentials, &Size) == 0 && Credentials.uid == User;
}

bool SendToFirstAnswering(const WideString& MessageName, std::int64_t Expected, std::uint64_t DataId,
                          const std::string& Data)
{
    const std::string Folder = UserRuntimeFolder();
    if (Folder.empty() || Data.size() > MaxCopyData)
        return false;
    const std::string Prefix = SocketPrefix(MessageName);
    // This process may be listening too and must not hand the data to itself.
    const std::string Own = Prefix + std::to_string(getpid()) + ".sock";
    std::vector<std::string> Names;
    if (DIR* Dir = opendir(Folder.c_str())) {
        while (const dirent* Entry = readdir(Dir)) {
            const std::string Name = Entry->d_name;
            if (Name.rfind(Prefix, 0) == 0 && Name.size() > 5 && Name.ends_with(".sock") && Name != Own)
                Names.push_back(Name);
        }
        closedir(Dir);
    }
    // readdir promises no order; sorting makes the order of asking repeatable. It goes by text, so
    // process 1000 comes before 999.
    std::sort(Names.begin(), Names.end());
    for (const std::string& Name : Names) {
        sockaddr_un Address;
        if (!FillAddress(Address, Folder + "/" + Name))
            continue;
        const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Socket < 0)
            return false;
        SetTimeout(Socket, 5);
        std::int64_t Answer = 0;
        const bool Asked = connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
                           PeerIsUser(Socket, getuid()) && WriteAll(Socket, &QueryFrame, sizeof QueryFrame) &&
                           ReadAll(Socket, &Answer, sizeof Answer);
        if (Asked && Answer == Expected) {
            const auto Size = static_cast<std::uint32_t>(Data.size());
            // Serve reads in this same order: frame, id, size, bytes.
            const bool Sent = WriteAll(Socket, &CopyDataFrame, sizeof CopyDataFrame) &&
                              WriteAll(Socket, &DataId, sizeof DataId) && WriteAll(Socket, &Size, sizeof Size) &&
                              WriteAll(Socket, Data.data(), Data.size());
            close(Socket);
            // The first answer wins, whatever became of the copy data.
            return Sent;
        }
        close(Socket);
    }
    return false;
}

struct TMessageListener::TState {
    std::int64_t Answer = 0;
    TCopyDataHandler OnCopyData;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Alive{true}; // cleared on the user-interface thread
    // Stays -1 unless bind and listen both succeed; Listening and the destructor go by it.
    int Listener = -1;
    std::string Path;
    std::thread Acceptor;

    void Serve(int Socket, const std::shared_ptr<TState>& Self)
    {
        SetTimeout(Socket, 5);
        std::uint32_t Frame = 0;
        if (!PeerIsUser(Socket, getuid()) || !ReadAll(Socket, &Frame, sizeof Frame) || Frame != QueryFrame ||
            !WriteAll(Socket, &Answer, sizeof Answer))
            return;
        // A sender that expected another answer closes now, so a failed read here is an ordinary
        // end.
        std::uint64_t DataId = 0;
        std::uint32_t Size = 0;
        if (!ReadAll(Socket, &Frame, sizeof Frame) || Frame != CopyDataFrame || !ReadAll(Socket, &DataId, sizeof DataId) ||
            !ReadAll(Socket, &Size, sizeof Size) || Size > MaxCopyData)
            return;
        std::string Data(Size, '\0');
        if (!ReadAll(Socket, Data.data(), Size))
            return;
        // The call runs after this function has returned, so it holds its own copy of the data and
        // a share of the state. It tests Alive on the thread that clears it, so the flag cannot
        // change between test and call.
        QueueCallFromThread([Self, DataId, Data] {
            if (Self->Alive && Self->OnCopyData)
                Self->OnCopyData(DataId, Data);
        });
    }

    void AcceptLoop(const std::shared_ptr<TState>& Self)
    {
        while (!Stopping) {
            const int Socket = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Socket < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            Serve(Socket, Self);
            close(Socket);
        }
    }
};

TMessageListener::TMessageListener(const WideString& MessageName, std::int64_t Answer, TCopyDataHandler OnCopyData)
    : FState(std::make_shared<TState>())
{
    PrepareThreadCalls();
    FState->Answer = Answer;
    FState->OnCopyData = std::move(OnCopyData);
    const std::string Folder = UserRuntimeFolder();
    if (Folder.empty())
        return;
    FState->Path = Folder + "/" + SocketPrefix(MessageName) + std::to_string(getpid()) + ".sock";
    sockaddr_un Address;
    if (!FillAddress(Address, FState->Path))
        return;
    // A file left by an earlier process with the same id would make bind fail.
    unlink(FState->Path.c_str());
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return;
    if (bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 || listen(Socket, 8) != 0) {
        close(Socket);
        return;
    }
    chmod(FState->Path.c_str(), 0600);
    // Set before the thread starts, because the thread reads it without a lock.
    FState->Listener = Socket;
    FState->Acceptor = std::thread([State = FState] { State->AcceptLoop(State); });
}

TMessageListener::~TMessageListener()
{
    FState->Alive = false;
    if (FState->Listener < 0)
        return;
    FState->Stopping = true;
    // shutdown wakes a thread blocked in accept4, which then fails and ends the loop. The
    // descriptor is closed after the join, so that its number cannot be reused while the thread
    // still holds it.
    shutdown(FState->Listener, SHUT_RDWR);
    FState->Acceptor.join();
    close(FState->Listener);
    unlink(FState->Path.c_str());
}

bool TMessageListener::Listening() const
{
    return FState->Listener >= 0;
}
