/*
 * Turns a mail into an argument list for xdg-email, starts the tool and translates its exit code
 * into a TMailHandOffResult. The calling thread polls for the tool's end for up to ten seconds.
 * After that a detached thread waits for it, so no zombie process is left.
 */
#include "MailHandOff.h"

#include "UnicodeText.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// The address as a mailto: URI: everything but unreserved characters and "@"
// percent-encoded, so the tool takes it for one address and nothing else.
std::string MailtoOf(const WideString& Address)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string Uri = "mailto:";
    // The bytes must be unsigned for the shift below to index Hex: "é" is the bytes C3 A9 in UTF-8
    // and becomes "%C3%A9".
    for (unsigned char C : Utf16ToUtf8(Address)) {
        const bool Plain = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '@' ||
                           C == '.' || C == '_' || C == '-' || C == '~';
        if (Plain) {
            Uri.push_back(char(C));
        } else {
            Uri.push_back('%');
            Uri.push_back(Hex[C >> 4]);
            Uri.push_back(Hex[C & 15]);
        }
    }
    return Uri;
}

} // namespace

TMailHandOffResult HandMailToDesktop(const TMailHandOff& Mail)
{
    std::vector<std::string> Arguments = {"xdg-email", "--utf8", "--subject", Utf16ToUtf8(Mail.Subject), "--body",
                                          Utf16ToUtf8(Mail.Body)};
    for (const WideString& File : Mail.Attachments) {
        Arguments.push_back("--attach");
        Arguments.push_back(std::filesystem::absolute(Utf16ToUtf8(File)).string());
    }
    Arguments.push_back(MailtoOf(Mail.RecipientAddress));
    std::vector<char*> Argv;
    // The pointers lead into the strings of Arguments, which must not change or grow until
    // posix_spawnp has returned.
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Closes descriptors 3 and up in the child, which so inherits only the standard streams and no
    // file this program has open.
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
    pid_t Pid = 0;
    const int Error = ::posix_spawnp(&Pid, "xdg-email", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0)
        return Error == ENOENT || Error == EACCES ? TMailHandOffResult::NotAvailable : TMailHandOffResult::Failed;

    // A steady clock, so setting the system time neither shortens nor stretches the wait.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int Status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the tool still runs, which leads to the deadline
        // check and a short sleep.
        const pid_t Done = ::waitpid(Pid, &Status, WNOHANG);
        if (Done == Pid)
            break;
        if (Done < 0 && errno != EINTR)
            return TMailHandOffResult::Failed;
        if (std::chrono::steady_clock::now() >= Deadline) {
            // Pid is captured by value, because this function returns while the thread is still
            // waiting.
            std::thread([Pid] {
                int Ignored = 0;
                while (::waitpid(Pid, &Ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return TMailHandOffResult::HandedOver;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A tool ended by a signal has no exit code to translate.
    if (!WIFEXITED(Status))
        return TMailHandOffResult::Failed;
    switch (WEXITSTATUS(Status)) {
    case 0:
        return TMailHandOffResult::HandedOver;
    case 2:
        return TMailHandOffResult::AttachmentNotFound;
    case 5:
        return TMailHandOffResult::AttachmentUnreadable;
    case 3:   // a required tool (a mail program) could not be found
    case 127: // the tool itself could not run
        return TMailHandOffResult::NotAvailable;
    default:
        return TMailHandOffResult::Failed;
    }
}
