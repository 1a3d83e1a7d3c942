/*
 * Answers questions about processes from their entries under /proc: the exe link gives the program
 * file and the stat line gives the state. ProcessesOfPrograms makes the one walk over /proc, and
 * ProcessesOfProgram is that walk with a single name. The walk reads program files through
 * ProcessFileName and confirms a match with ProcessIsRunning. Nothing is kept between calls, so an
 * answer describes only the moment it was read.
 */
#include "OrvModuleInfoUtils.h"
#include "OrvSystem.h"

#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A program file replaced while its process runs reads " (deleted)" at the end.
constexpr std::string_view DeletedMark = " (deleted)";

} // namespace

WideString ProcessFileName(int ProcessID)
{
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/" + std::to_string(ProcessID) + "/exe", error).string();
    // A process can end at any moment, so a link that cannot be read is an ordinary result and not
    // an exception.
    if (error)
        return {};
    if (path.ends_with(DeletedMark))
        path.resize(path.size() - DeletedMark.size());
    return Utf8ToUtf16(path);
}

WideString GetParentProcessFileName()
{
    const WideString parent = ProcessFileName(static_cast<int>(getppid()));
    return parent.empty() ? GetExeFileName() : parent;
}

bool ProcessIsRunning(int ProcessID)
{
    std::ifstream stat("/proc/" + std::to_string(ProcessID) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state follows the command name in brackets, which may hold blanks.
    const std::size_t close = line.rfind(')');
    // In "812 (Orv Sync) S 1" the last bracket is followed by a blank, so close + 2 is the state
    // letter. Searching from the right copes with a bracket inside the name.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

std::vector<int> ProcessesOfProgram(const WideString& FileName)
{
    return ProcessesOfPrograms({FileName}).front();
}

std::vector<std::vector<int>> ProcessesOfPrograms(const std::vector<WideString>& FileNames)
{
    std::vector<std::vector<int>> found(FileNames.size());
    const uid_t user = getuid();
    const int self = static_cast<int>(getpid());
    std::error_code error;
    // If /proc cannot be opened, the range is empty and so is each list.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != user)
            continue;
        const int id = std::stoi(name);
        if (id == self)
            continue;
        // The program file first: it rules out nearly every process.
        const WideString program = ProcessFileName(id);
        // There is no break after a match, so a file name given twice gets the process in both
        // lists.
        for (std::size_t Index = 0; Index < FileNames.size(); ++Index)
            if (WideSameText(program, FileNames[Index]) && ProcessIsRunning(id))
                found[Index].push_back(id);
    }
    for (std::vector<int>& each : found)
        std::sort(each.begin(), each.end());
    return found;
}
