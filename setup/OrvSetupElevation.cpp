/*
 * Carries out file changes that need the administrator's rights, by handing them to a second,
 * elevated run of the setup program. RunElevatedPlan writes the plan to a file, starts the
 * elevation program on it, waits, and turns the exit code into an exception or a plain return. In
 * the elevated run PerformElevatedPlan reads that file back, checks who owns it and the staged
 * files, and then performs the steps in order. The two sides share only the file and the exit
 * code. The file is a flat row of fields, each ended by U+0000: an operation's word, then its one
 * or two arguments.
 */
#include "OrvSetupElevation.h"
#include "OrvSystem.h"

#include "Forms.h"
#include "OrvQVProcessWait.h"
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
#include <utility>
#include <vector>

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

// PlanText writes these words, and ArgumentCount and PerformStep compare against them. A new
// operation has to be added in all three, or PerformElevatedPlan refuses the whole plan as holding
// an unknown step.
constexpr const char* CopyOperation = "copy";
constexpr const char* PlaceOperation = "place";
constexpr const char* DeleteOperation = "delete";
constexpr const char* EmptyFolderOperation = "rmdir";
constexpr const char* MimeDatabaseOperation = "mime-database";
constexpr const char* DesktopDatabaseOperation = "desktop-database";

// The programs that rebuild the desktop's caches, by step.
constexpr const char* MimeDatabaseProgram = "update-mime-database";
// Bare names, because RebuildCache has them looked up on the PATH.
constexpr const char* DesktopDatabaseProgram = "update-desktop-database";

// Records end in U+0000, so no file name can split one.
void AddField(std::string& Text, const WideString& Field)
{
    Text += Utf16ToUtf8(Field);
    Text += '\0';
}

// Writes three fields for each pair, so copying a to b becomes "copy", "a", "b". PerformStep
// relies on this order: the source is argument 0 and the target argument 1.
void AddSteps(std::string& Text, const char* Operation, const std::vector<std::pair<WideString, WideString>>& Steps)
{
    for (const auto& [from, to] : Steps) {
        AddField(Text, Utf8ToUtf16(Operation));
        AddField(Text, from);
        AddField(Text, to);
    }
}

void AddSteps(std::string& Text, const char* Operation, const std::vector<WideString>& Steps)
{
    for (const WideString& each : Steps) {
        AddField(Text, Utf8ToUtf16(Operation));
        AddField(Text, each);
    }
}

// The order of these lines is the order of execution. Folders come after the deletions that may
// empty them, and the caches come last so that they are built from the final files.
std::string PlanText(const TElevatedPlan& Plan)
{
    std::string text;
    AddSteps(text, CopyOperation, Plan.Copies);
    AddSteps(text, PlaceOperation, Plan.Placements);
    AddSteps(text, DeleteOperation, Plan.Deletes);
    AddSteps(text, EmptyFolderOperation, Plan.EmptyFolders);
    AddSteps(text, MimeDatabaseOperation, Plan.MimeDatabases);
    AddSteps(text, DesktopDatabaseOperation, Plan.DesktopDatabases);
    return text;
}

// One write may take only part of the text, so the loop goes on from what was taken. An
// interrupted call is repeated; a result of 0 counts as failure, since repeating it might never
// end.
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
    // mkstemp replaces the six X in place, so from here on name holds the real file name.
    const int file = mkstemp(name.data());
    if (file < 0)
        throw EOrvGeneralError(WideFormat(WideLoadResString(&SPlanNotWritten), {PlanFolder}));
    // The mode is set before any text goes in. ReadOwnPlan refuses a plan with any permission for
    // group or others, so 0600 is also what lets the elevated run accept it.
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
    // The pointers lead into the strings of Arguments, which has to stay alive and unchanged until
    // the program is started.
    for (const std::string& argument : Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // There is no PATH search here, so the first argument must be a path to the program.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which leaves room to handle window
        // messages every 10 milliseconds instead of blocking.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        Application()->ProcessMessages();
        usleep(10000);
    }
    // An end by a signal is reported the way shells do it: signal 9 gives 137, which
    // RunElevatedPlan reports as a failed step.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The user who asked for the rights: pkexec names them, else (a stand-in
// run by the user) this process's own.
uid_t AskingUser()
{
    if (const char* asking = std::getenv("PKEXEC_UID"); asking != nullptr && *asking != 0)
        return static_cast<uid_t>(std::strtoul(asking, nullptr, 10));
    return getuid();
}

// A file descriptor closed at the end of its scope.
class TDescriptor {
public:
    // -1 stands for no descriptor; OpenStagedFile returns one such to say that it refused the
    // file.
    explicit TDescriptor(int Descriptor = -1) : FDescriptor(Descriptor) {}
    ~TDescriptor()
    {
        if (FDescriptor >= 0)
            close(FDescriptor);
    }
    // The source is left with -1, so that only one object closes the descriptor.
    TDescriptor(TDescriptor&& Other) noexcept : FDescriptor(std::exchange(Other.FDescriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& Other) noexcept
    {
        // The descriptor held before passes to Other and is closed when Other is destroyed.
        std::swap(FDescriptor, Other.FDescriptor);
        return *this;
    }
    int Get() const { return FDescriptor; }

private:
    int FDescriptor;
};

// "/a/plan" gives "/a", "/plan" gives "/", and "plan" gives ".", so the result can be opened as a
// folder in each case.
std::string FolderOf(const std::string& Path)
{
    const std::size_t slash = Path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : Path.substr(0, slash);
}

// A path that ends in a slash gives an empty name, which OpenStagedFile turns down.
std::string NameOf(const std::string& Path)
{
    const std::size_t slash = Path.rfind('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// The plan's folder holds the staged files: only the asking user may have
// put anything there.
bool OpenPrivateFolder(const std::string& Folder, uid_t Owner, TDescriptor& Opened)
{
    TDescriptor folder(open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info{};
    // The checks look at the opened descriptor, not at the path again, so they hold for the very
    // folder that later openat calls use. 022 covers writing by group and others: mode 0755
    // passes, 0775 does not.
    if (folder.Get() < 0 || fstat(folder.Get(), &info) != 0 || info.st_uid != Owner || (info.st_mode & 022) != 0)
        return false;
    Opened = std::move(folder);
    return true;
}

// Appends to Text until read returns 0 at the end of the file. After an error Text may hold a
// part, so it counts only when the result is true.
bool ReadAll(int File, std::string& Text)
{
    char buffer[65536];
    for (ssize_t got; (got = read(File, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        Text.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// The plan must be the asking user's own, kept from everyone else: another
// user could otherwise have the administrator write what they chose.
bool ReadOwnPlan(int Folder, const std::string& Name, uid_t Owner, std::string& Text)
{
    const TDescriptor file(openat(Folder, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    // ReadAll stands last, so nothing is read until the type, the mode and the owner have passed.
    // 077 covers every permission of group and others: 0600 passes, 0640 does not.
    return file.Get() >= 0 && fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
           info.st_uid == Owner && ReadAll(file.Get(), Text);
}

// A staged file: a file (not a link) of the asking user's own, that no one
// else may change, lying in the plan's folder itself.
TDescriptor OpenStagedFile(int Folder, const std::string& Path, uid_t Owner)
{
    const std::string name = NameOf(Path);
    const TDescriptor lying(open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat planFolder{}, itsFolder{}, info{};
    // The two folders are compared by device and inode, so another spelling of the plan folder's
    // path is accepted while a different folder is not. The file itself is then opened by its bare
    // name from the plan folder's descriptor.
    if (name.empty() || name == "." || name == ".." || lying.Get() < 0 || fstat(Folder, &planFolder) != 0 ||
        fstat(lying.Get(), &itsFolder) != 0 || planFolder.st_dev != itsFolder.st_dev ||
        planFolder.st_ino != itsFolder.st_ino)
        return TDescriptor();
    TDescriptor file(openat(Folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Milder than the mode check on the plan: others may read a staged file, as with 0644, but not
    // write it.
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != Owner ||
        (info.st_mode & 022) != 0)
        return TDescriptor();
    return file;
}

// Empty fields are kept, so the arguments stay in their places. Text after the last U+0000 is
// dropped; PlanText ends every field with one, so a complete plan loses nothing.
std::vector<std::string> SplitFields(const std::string& Text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = Text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(Text.substr(start, end - start));
    return fields;
}

// Can be moved but not copied, because of its descriptor. The steps' vector keeps the staged files
// open until all steps are done.
struct TStep {
    std::string Operation;
    std::vector<std::string> Arguments;
    // A placement's staged file, opened and checked before any step runs.
    TDescriptor Staged;
};

// 0 means an unknown operation, which is unambiguous because each known one takes at least one
// argument.
std::size_t ArgumentCount(const std::string& Operation)
{
    if (Operation == CopyOperation || Operation == PlaceOperation)
        return 2;
    for (const char* single : {DeleteOperation, EmptyFolderOperation, MimeDatabaseOperation, DesktopDatabaseOperation})
        if (Operation == single)
            return 1;
    return 0;
}

// The staged file written whole beside Target and renamed over it, so that
// no one sees half of it; with the staged file's permissions, never writable
// by others.
void PlaceFile(int Staged, const std::string& Target)
{
    OrvForceDirectories(Utf8ToUtf16(FolderOf(Target)));
    struct stat info{};
    std::string text;
    if (fstat(Staged, &info) != 0 || lseek(Staged, 0, SEEK_SET) != 0 || !ReadAll(Staged, text))
        throw EOrvGeneralError(u"Could not read the staged file for " + Utf8ToUtf16(Target));
    // The temporary file lies in the target's own folder because a rename replaces a file in one
    // go only within a file system.
    std::string temporary = Target + ".XXXXXX";
    const int file = mkstemp(temporary.data());
    if (file < 0)
        throw EOrvGeneralError(u"Could not write " + Utf8ToUtf16(Target));
    // The mask drops writing by group and others and any set-user-ID bit: 0775 becomes 0755, 0664
    // becomes 0644, and 0600 stays. The flush comes before the rename, so the final name never
    // stands for data not yet handed to the disk.
    const bool written = fchmod(file, info.st_mode & 0755) == 0 && WriteAll(file, text) && fsync(file) == 0;
    close(file);
    // After a failure the temporary file is removed, and a Target that was there before is still
    // the old one.
    if (!written || rename(temporary.c_str(), Target.c_str()) != 0) {
        unlink(temporary.c_str());
        throw EOrvGeneralError(u"Could not write " + Utf8ToUtf16(Target));
    }
}

// Runs Program on Folder, without a shell; a system without the program
// keeps no such cache, and a folder that is not there has nothing to cache.
void RebuildCache(const char* Program, const std::string& Folder)
{
    struct stat info{};
    if (stat(Folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    const char* argv[] = {Program, Folder.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself and doesn't report it through errno.
    const int started = posix_spawnp(&child, Program, nullptr, nullptr, const_cast<char**>(argv), environ);
    if (started == ENOENT)
        return;
    int status = 0;
    if (started == 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    // One number covers three outcomes: the error number when the start failed, the exit code, or
    // 128 plus the signal.
    const int code = started != 0 ? started : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code != 0)
        RaiseProcessFailed(Utf8ToUtf16(std::string(Program) + " " + Folder), static_cast<DWORD>(code));
}

// Indexes the arguments without a check, since PerformElevatedPlan has already matched their
// number to ArgumentCount. Failures leave as exceptions, which that method catches.
void PerformStep(const TStep& Step)
{
    const std::vector<std::string>& arguments = Step.Arguments;
    if (Step.Operation == CopyOperation) {
        OrvForceDirectories(WideExtractFilePath(Utf8ToUtf16(arguments[1])));
        ForceCopyFile(Utf8ToUtf16(arguments[0]), Utf8ToUtf16(arguments[1]));
    } else if (Step.Operation == PlaceOperation) {
        // Reads from the descriptor that was checked beforehand; argument 0, the staged path, is
        // not opened again.
        PlaceFile(Step.Staged.Get(), arguments[1]);
    } else if (Step.Operation == DeleteOperation) {
        ForceDeleteFileIfExists(Utf8ToUtf16(arguments[0]));
    } else if (Step.Operation == EmptyFolderOperation) {
        WideRemoveDir(Utf8ToUtf16(arguments[0]));
    } else if (Step.Operation == MimeDatabaseOperation) {
        RebuildCache(MimeDatabaseProgram, arguments[0]);
    } else if (Step.Operation == DesktopDatabaseOperation) {
        RebuildCache(DesktopDatabaseProgram, arguments[0]);
    }
}

} // namespace

// Climbs to the nearest folder that exists, because that is where the missing ones would be made.
// For "/opt/OrvZel/bin" with only "/opt" present, it tries "/opt/OrvZel", then "/opt", and answers
// by whether "/opt" can be written to. An empty Folder gives true, as access fails on an empty
// path.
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

// Returns only when the elevated run ended with 0; any other result raises. PlanFolder must belong
// to the asking user and be writable by no one else, or PerformElevatedPlan refuses the plan.
void RunElevatedPlan(const WideString& ElevationProgram, const WideString& SetupProgram, const WideString& PlanFolder,
                     const TElevatedPlan& Plan)
{
    const std::string planFile = WritePlanFile(PlanFolder, Plan);
    const int result = RunAndWait({Utf16ToUtf8(ElevationProgram), Utf16ToUtf8(SetupProgram),
                                   Utf16ToUtf8(ElevatedPlanSwitch) + "=" + planFile});
    // The plan file goes before the result is judged, since each branch below either returns or
    // raises.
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

// Must name every list that PlanText writes, or a plan holding only steps of the one left out
// would count as empty.
bool TElevatedPlan::Empty() const
{
    return Copies.empty() && Placements.empty() && Deletes.empty() && EmptyFolders.empty() && MimeDatabases.empty() &&
           DesktopDatabases.empty();
}

// Gives 0 when every step was done, else 1 with the reason on standard error.
int PerformElevatedPlan(const WideString& PlanFile)
{
    // What is put in place for every user is for every user to read.
    umask(022);
    const std::string planFile = Utf16ToUtf8(PlanFile);
    const uid_t owner = AskingUser();
    TDescriptor folder;
    std::string text;
    if (!OpenPrivateFolder(FolderOf(planFile), owner, folder) ||
        !ReadOwnPlan(folder.Get(), NameOf(planFile), owner, text)) {
        std::fprintf(stderr, "The plan %s is missing or open to other users.\n", planFile.c_str());
        return 1;
    }
    // Every step is read and checked before the first is done, so a plan
    // that is refused changes nothing.
    const std::vector<std::string> fields = SplitFields(text);
    std::vector<TStep> steps;
    for (std::size_t at = 0; at < fields.size();) {
        TStep step;
        step.Operation = fields[at];
        const std::size_t arguments = ArgumentCount(step.Operation);
        if (arguments == 0) {
            std::fprintf(stderr, "Unknown step in the plan: %s\n", step.Operation.c_str());
            return 1;
        }
        // The last argument's index has to lie inside the fields. With just "copy" and "a", at is
        // 0 and arguments is 2, so 2 >= 2 refuses the plan.
        if (at + arguments >= fields.size()) {
            std::fprintf(stderr, "The plan ends inside a step.\n");
            return 1;
        }
        step.Arguments.assign(fields.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              fields.begin() + static_cast<std::ptrdiff_t>(at + 1 + arguments));
        if (step.Operation == PlaceOperation) {
            step.Staged = OpenStagedFile(folder.Get(), step.Arguments[0], owner);
            if (step.Staged.Get() < 0) {
                std::fprintf(stderr, "The staged file %s is not a file of the plan's own folder.\n",
                             step.Arguments[0].c_str());
                return 1;
            }
        }
        steps.push_back(std::move(step));
        // Moves past the word and its arguments: three fields for a copy, two for a deletion.
        at += 1 + arguments;
    }
    try {
        // The first step that raises ends the loop; the steps before it stay done.
        for (const TStep& step : steps)
            PerformStep(step);
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(E.Message()).c_str());
        return 1;
    }
    return 0;
}
