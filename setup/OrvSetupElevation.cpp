#include "OrvSetupElevation.h"
#include "OrvSystem.h"

#include "Forms.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvWideFormat.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {
ORV_RESOURCESTRING(OrvSetupElevation, SRightsCancelled,
                   "The administrator's rights were not given, so nothing was changed.\r\n\r\nYou may try again, or "
                   "install for this user only.");
ORV_RESOURCESTRING(OrvSetupElevation, SRightsRefused,
                   "The administrator's rights were refused, so nothing was changed.\r\n\r\nYou may try again, or "
                   "install for this user only.");
ORV_RESOURCESTRING(OrvSetupElevation, SCannotAsk, "The administrator's rights could not be asked for: \"%s\" could "
                                                  "not be started.");
ORV_RESOURCESTRING(OrvSetupElevation, SStepFailed,
                   "The step run with the administrator's rights did not finish (exit code %d).");
ORV_RESOURCESTRING(OrvSetupElevation, SPlanNotWritten, "The installation plan could not be written to \"%s\".");

// pkexec's own exit codes: the user dismissed the request, or was not
// allowed (or no agent could ask).
constexpr int ElevationCancelled = 126;
constexpr int ElevationRefused = 127;

constexpr const char* CopyOperation = "copy";
constexpr const char* DeleteOperation = "delete";
constexpr const char* EmptyFolderOperation = "rmdir";

// Records end in U+0000, so no file name can split one.
void AddField(std::string& Text, const WideString& Field)
{
    Text += Utf16ToUtf8(Field);
    Text += '\0';
}

std::string PlanText(const TElevatedPlan& Plan)
{
    std::string text;
    for (const auto& [from, to] : Plan.Copies) {
        AddField(text, Utf8ToUtf16(CopyOperation));
        AddField(text, from);
        AddField(text, to);
    }
    for (const WideString& file : Plan.Deletes) {
        AddField(text, Utf8ToUtf16(DeleteOperation));
        AddField(text, file);
    }
    for (const WideString& folder : Plan.EmptyFolders) {
        AddField(text, Utf8ToUtf16(EmptyFolderOperation));
        AddField(text, folder);
    }
    return text;
}

bool WriteAll(int File, const std::string& Text)
{
    for (std::size_t done = 0; done < Text.size();) {
        const ssize_t wrote = write(File, Text.data() + done, Text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The plan's file: created new, readable and writable by this user only.
std::string WritePlanFile(const WideString& PlanFolder, const TElevatedPlan& Plan)
{
    std::string name = Utf16ToUtf8(MakePath(PlanFolder)) + "plan-XXXXXX";
    const int file = mkstemp(name.data());
    if (file < 0)
        throw EOrvGeneralError(WideFormat(WideLoadResString(&SPlanNotWritten), {PlanFolder}));
    const bool written = fchmod(file, 0600) == 0 && WriteAll(file, PlanText(Plan)) && fsync(file) == 0;
    close(file);
    if (!written) {
        unlink(name.c_str());
        throw EOrvGeneralError(WideFormat(WideLoadResString(&SPlanNotWritten), {PlanFolder}));
    }
    return name;
}

// Runs the arguments as a list and waits, keeping the wizard drawn; -1 when
// the program could not be started.
int RunAndWait(const std::vector<std::string>& Arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        Application()->ProcessMessages();
        usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The plan must be the asking user's own, kept from everyone else: another
// user could otherwise have the administrator write what they chose.
bool ReadOwnPlan(const std::string& Name, std::string& Text)
{
    const int file = open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info{};
    uid_t owner = getuid();
    if (const char* asking = std::getenv("PKEXEC_UID"); asking != nullptr && *asking != 0)
        owner = static_cast<uid_t>(std::strtoul(asking, nullptr, 10));
    bool trusted = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
                   info.st_uid == owner;
    char buffer[4096];
    for (ssize_t got; trusted && (got = read(file, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            trusted = false;
        else
            Text.append(buffer, static_cast<std::size_t>(got));
    }
    close(file);
    return trusted;
}

std::vector<WideString> SplitFields(const std::string& Text)
{
    std::vector<WideString> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = Text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(Utf8ToUtf16(Text.substr(start, end - start)));
    return fields;
}

} // namespace

bool FolderNeedsElevation(const WideString& Folder)
{
    std::string path = Utf16ToUtf8(Folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info{};
    while (path.size() > 1 && stat(path.c_str(), &info) != 0) {
        const std::size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
    }
    return access(path.c_str(), W_OK) != 0;
}

void RunElevatedPlan(const WideString& ElevationProgram, const WideString& SetupProgram, const WideString& PlanFolder,
                     const TElevatedPlan& Plan)
{
    const std::string planFile = WritePlanFile(PlanFolder, Plan);
    const int result = RunAndWait({Utf16ToUtf8(ElevationProgram), Utf16ToUtf8(SetupProgram),
                                   Utf16ToUtf8(ElevatedPlanSwitch) + "=" + planFile});
    unlink(planFile.c_str());
    if (result == 0)
        return;
    if (result == ElevationCancelled)
        throw EOrvGeneralError(WideLoadResString(&SRightsCancelled));
    if (result == ElevationRefused)
        throw EOrvGeneralError(WideLoadResString(&SRightsRefused));
    if (result < 0)
        throw EOrvGeneralError(WideFormat(WideLoadResString(&SCannotAsk), {ElevationProgram}));
    throw EOrvGeneralError(WideFormat(WideLoadResString(&SStepFailed), {result}));
}

int PerformElevatedPlan(const WideString& PlanFile)
{
    std::string text;
    if (!ReadOwnPlan(Utf16ToUtf8(PlanFile), text)) {
        std::fprintf(stderr, "The plan %s is missing or open to other users.\n", Utf16ToUtf8(PlanFile).c_str());
        return 1;
    }
    const std::vector<WideString> fields = SplitFields(text);
    try {
        for (std::size_t at = 0; at < fields.size();) {
            const std::string operation = Utf16ToUtf8(fields[at]);
            const std::size_t arguments = operation == CopyOperation ? 2 : 1;
            if (at + arguments >= fields.size()) {
                std::fprintf(stderr, "The plan ends inside a step.\n");
                return 1;
            }
            if (operation == CopyOperation) {
                OrvForceDirectories(WideExtractFilePath(fields[at + 2]));
                ForceCopyFile(fields[at + 1], fields[at + 2]);
            } else if (operation == DeleteOperation) {
                ForceDeleteFileIfExists(fields[at + 1]);
            } else if (operation == EmptyFolderOperation) {
                WideRemoveDir(fields[at + 1]);
            } else {
                std::fprintf(stderr, "Unknown step in the plan: %s\n", operation.c_str());
                return 1;
            }
            at += 1 + arguments;
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(E.Message()).c_str());
        return 1;
    }
    return 0;
}
