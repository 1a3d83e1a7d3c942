// Helpers of the translation framework's tests: the running program's file,
// copies of program files that stand for other programs, and small modules
// written straight into container files.
#pragma once

#include "ElfSections.h"
#include "ResourceFiles.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

inline WideString RunningProgramFileName()
{
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? Utf8ToUtf16(std::string(path, static_cast<size_t>(length))) : WideString();
}

// A link named Name in Folder to the running program: a program file whose
// modules land in the test's own folder.
inline WideString LinkToRunningProgram(const TTempFolder& Folder, const std::string& Name)
{
    const std::string link = Folder.File(Name);
    if (symlink(Utf16ToUtf8(RunningProgramFileName()).c_str(), link.c_str()) != 0)
        return {};
    return Utf8ToUtf16(link);
}

// A copy of the program file Program named Name in Folder: a program that
// is not running, whose resources are read from its file alone.
inline WideString CopyOfProgram(const TTempFolder& Folder, const WideString& Program, const std::string& Name)
{
    const std::string copy = Folder.File(Name);
    std::filesystem::copy_file(Utf16ToUtf8(Program), copy);
    return Utf8ToUtf16(copy);
}

// Writes BuildId (a GUID in braces) into the program file's build identifier,
// as a newer link of the program would have it.
inline bool StampBuildId(const WideString& Program, const WideString& BuildId)
{
    const std::string path = Utf16ToUtf8(Program);
    const auto image = ReadWholeFile(path);
    const auto section = image ? FindElfSection(*image, BuildIdSection) : std::nullopt;
    if (!section || section->Size != BuildId.size() * 2)
        return false;
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(section->FileOffset));
    file.write(reinterpret_cast<const char*>(BuildId.data()), static_cast<std::streamsize>(BuildId.size() * 2));
    return static_cast<bool>(file);
}

// A module file holding the given text data resources.
inline void WriteModule(const WideString& FileName, const std::vector<std::pair<WideString, WideString>>& Texts)
{
    std::vector<TResourceEntry> entries;
    for (const auto& [name, text] : Texts) {
        const auto* bytes = reinterpret_cast<const Byte*>(text.data());
        entries.push_back({TResourceId(RT_RCDATA), TResourceId(WideStringView(name)), 0, {bytes, bytes + 2 * text.size()}});
    }
    const auto image = BuildResourceModuleImage(entries);
    std::ofstream(Utf16ToUtf8(FileName), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}
