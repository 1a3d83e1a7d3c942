/*
 * Finds out which versions of distribution packages are installed, builds the command lines that
 * fetch and install them, and lists the servers they come from. A query starts a child process
 * whose output is read back through a pipe and, for a version, folded into one number that
 * compares as major, then minor. An empty FProgram selects the system's tools, otherwise the named
 * program is run with a verb as its first argument. The download and install commands are only
 * returned as text here; starting them is left to the caller.
 */
#include "OrvSetupPackages.h"
#include "OrvSystem.h"

#include "OrvQVNeededComps.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace {

// A program started with its standard output to a pipe, never through a
// shell; Finish reads the output and waits for its end.
class TProgramOutput {
public:
    // The child runs from here on, while its output waits in the pipe until Finish. When the pipe
    // or the start fails, FOutput stays -1, which Finish reports as false.
    explicit TProgramOutput(const std::vector<std::string>& Arguments)
    {
        // O_CLOEXEC keeps these ends out of other children started while this one runs; the copy
        // made by dup2 on standard output does not carry the flag, so this child keeps it.
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const std::string& argument : Arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int started = posix_spawnp(&FChild, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end, or the read in Finish would never see the end of
        // the output.
        close(pipeEnds[1]);
        if (started != 0) {
            close(pipeEnds[0]);
            return;
        }
        FOutput = pipeEnds[0];
    }
    // Reaps a child that nobody called Finish for; after an earlier Finish this does nothing, as
    // FOutput is -1 again.
    ~TProgramOutput()
    {
        std::string ignored;
        Finish(ignored);
    }
    TProgramOutput(const TProgramOutput&) = delete;
    TProgramOutput& operator=(const TProgramOutput&) = delete;

    // The program's standard output and whether it ended with 0.
    bool Finish(std::string& Output)
    {
        if (FOutput < 0)
            return false;
        char buffer[4096];
        // Reads up to the end of the output before waiting, since a child blocked on a full pipe
        // would never exit.
        for (ssize_t got; (got = read(FOutput, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            Output.append(buffer, static_cast<std::size_t>(got));
        }
        close(FOutput);
        FOutput = -1;
        int status = 0;
        while (waitpid(FChild, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t FChild = 0;
    int FOutput = -1;
};

bool ReadProgramOutput(const std::vector<std::string>& Arguments, std::string& Output)
{
    return TProgramOutput(Arguments).Finish(Output);
}

// The http and https addresses of apt's sources: one-line entries
// ("deb [options] address suite ...") and the "URIs:" fields of the newer
// format.
std::vector<WideString> AptSourceAddresses()
{
    std::vector<std::string> files{"/etc/apt/sources.list"};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/etc/apt/sources.list.d", error))
        files.push_back(entry.path().string());
    std::vector<WideString> addresses;
    for (const std::string& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            // Splitting at blanks finds the address wherever it stands in the line, after options
            // or after "URIs:"; a commented entry's address is taken as well.
            std::istringstream words(line);
            std::string word;
            while (words >> word)
                if (word.rfind("http://", 0) == 0 || word.rfind("https://", 0) == 0)
                    addresses.push_back(Utf8ToUtf16(word));
        }
    }
    return addresses;
}

} // namespace

WideString PackageForComponent(int Row)
{
    const std::vector<TNeededComp>& rows = NeededComps();
    if (Row < 0 || Row >= static_cast<int>(rows.size()))
        return {};
    const WideString& code = rows[Row].Code;
    if (code == u"INET")
        return u"libcurl4";
    if (code == u"MAIL")
        return u"xdg-utils";
    if (code == u"CRYPT")
        return u"libssl3";
    if (code == u"DB")
        return u"libsqlite3-0";
    return {};
}

Cardinal PackageVersionNumber(const std::string& Version)
{
    // For "1:7.88.1-10+deb12u5" the epoch "1:" is cut off, then 7 and 88 are read, giving 7 *
    // 65536 + 88 = 458840.
    std::string text = Version;
    if (const std::size_t epoch = text.find(':'); epoch != std::string::npos)
        text = text.substr(epoch + 1);
    unsigned major = 0, minor = 0;
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        major = major * 10 + static_cast<unsigned>(text[at++] - '0');
    if (at == 0)
        return 0;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            minor = minor * 10 + static_cast<unsigned>(text[at] - '0');
    // Each half is capped at 65535, so a large minor number cannot spill into the major one.
    return (std::min(major, 0xFFFFu) << 16) | std::min(minor, 0xFFFFu);
}

Cardinal TSetupPackageManager::InstalledVersion(const WideString& Package) const
{
    return InstalledVersions({Package}).front();
}

std::vector<Cardinal> TSetupPackageManager::InstalledVersions(const std::vector<WideString>& Packages) const
{
    // All children are started in the first loop and read in the second, so the wait is about that
    // of the slowest. The results keep the order of Packages. The pointers are needed because
    // TProgramOutput can be neither copied nor moved.
    std::vector<std::unique_ptr<TProgramOutput>> queries;
    for (const WideString& Package : Packages) {
        const std::string package = Utf16ToUtf8(Package);
        queries.push_back(std::make_unique<TProgramOutput>(
            FProgram.empty() ? std::vector<std::string>{"dpkg-query", "-W", "-f=${Version}", package}
                             : std::vector<std::string>{Utf16ToUtf8(FProgram), "query", package}));
    }
    std::vector<Cardinal> versions;
    for (const auto& query : queries) {
        std::string output;
        versions.push_back(query->Finish(output) ? PackageVersionNumber(output) : 0);
    }
    return versions;
}

WideString TSetupPackageManager::DownloadCommand(const WideString& Package) const
{
    if (FProgram.empty())
        return u"pkexec apt-get install --download-only -y " + Package;
    return u"\"" + FProgram + u"\"" + u" download " + Package;
}

WideString TSetupPackageManager::InstallCommand(const WideString& Package) const
{
    if (FProgram.empty())
        return u"pkexec apt-get install -y " + Package;
    return u"\"" + FProgram + u"\"" + u" install " + Package;
}

std::vector<WideString> TSetupPackageManager::ServerAddresses() const
{
    if (FProgram.empty())
        return AptSourceAddresses();
    std::string output;
    // The exit code is not looked at: whatever lines were printed are used.
    ReadProgramOutput({Utf16ToUtf8(FProgram), "servers"}, output);
    std::vector<WideString> addresses;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            addresses.push_back(Utf8ToUtf16(line));
    return addresses;
}
