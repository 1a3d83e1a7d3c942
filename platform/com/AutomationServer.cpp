/*
 * Connects a program to the client that started it. The socket is found and checked first; then a
 * detached thread reads frames from it, has each decoded call run through RunAutomationCall by way
 * of SynchronizeCall, and writes the answer before it reads the next frame. However that loop
 * ends, the thread closes the socket and queues ClientGone.
 */
#include "AutomationServer.h"

#include "Threads.h"
#include "UnicodeText.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int TakeAutomationClientSocket()
{
    const char* Named = std::getenv(AutomationSocketVariable);
    if (!Named)
        return -1;
    char* End = nullptr;
    const long Number = std::strtol(Named, &End, 10);
    ::unsetenv(AutomationSocketVariable);
    // Descriptors 0 to 2 are the standard streams. The upper bound keeps the narrowing to int
    // lossless and also catches an overflow, which strtol reports as the largest long.
    if (End == Named || *End != 0 || Number < 3 || Number > 1 << 20)
        return -1;
    const int Socket = int(Number);
    struct stat Info {};
    struct ucred Peer {};
    socklen_t Size = sizeof Peer;
    if (::fstat(Socket, &Info) != 0 || !S_ISSOCK(Info.st_mode) ||
        ::getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &Peer, &Size) != 0 || Peer.uid != ::geteuid())
        return -1;
    ::fcntl(Socket, F_SETFD, FD_CLOEXEC);
    return Socket;
}

TAutomationAnswer RunAutomationCall(const TAutomationDispatch& Dispatch, const TAutomationCall& Call)
{
    TAutomationAnswer Answer;
    // EOleSysError has to be caught before its base class Exception, or its own code would be
    // lost. After a throw, Value stays empty.
    try {
        Answer.Value = Dispatch(Call);
    } catch (const EOleSysError& E) {
        Answer.Result = E.ErrorCode();
        Answer.Description = E.Message();
    } catch (const Exception& E) {
        Answer.Result = E_UNEXPECTED;
        Answer.Description = E.Message();
    } catch (const std::exception& E) {
        Answer.Result = E_UNEXPECTED;
        Answer.Description = Utf8ToUtf16(E.what());
    }
    return Answer;
}

void ServeAutomationClient(int Socket, TAutomationDispatch Dispatch, std::function<void()> ClientGone)
{
    PrepareThreadCalls();
    std::thread([Socket, Dispatch = std::move(Dispatch), ClientGone = std::move(ClientGone)] {
        std::vector<Byte> Frame;
        while (ReadAutomationFrame(Socket, Frame)) {
            TAutomationAnswer Answer;
            // The lambda borrows Answer and Call, so SynchronizeCall must not return before it has
            // run. After an unreadable frame the loop goes on, since the frame's length has
            // already marked where the next one begins.
            if (std::optional<TAutomationCall> Call = DecodeAutomationCall(Frame))
                SynchronizeCall([&] { Answer = RunAutomationCall(Dispatch, *Call); });
            else
                Answer = {E_INVALIDARG, u"The automation call could not be read.", Variant()};
            if (!WriteAutomationFrame(Socket, EncodeAutomationAnswer(Answer)))
                break;
        }
        ::close(Socket);
        QueueCallFromThread(ClientGone);
    }).detach();
}
