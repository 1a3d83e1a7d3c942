// Test fixture: a synchronizer over two fresh folders of a temporary folder.
#pragma once

#include "FileSynchronizer.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// Gives each test a local and a remote folder of its own and a synchronizer already pointed at
// both. The helpers make paths under either side, write files with a chosen time, and read back
// contents or the whole tree for comparison. The synchronizer's two state files lie beside the
// folders, not in them, so they never turn up among the files being compared.
class FolderPair : public ::testing::Test {
protected:
    FolderPair()
    {
        std::filesystem::create_directories(Local("."));
        std::filesystem::create_directories(Remote("."));
        Sync.SetLocalPath(Utf8ToUtf16(Local("")));
        Sync.SetRemotePath(Utf8ToUtf16(Remote("")));
        Sync.SyncItemListFileName = Temp.WideFile("state.snc");
        Sync.DirSynchronizer()->SyncItemListFileName = Temp.WideFile("dirs.snc");
    }

    std::string Local(const std::string& Name) const { return Temp.File("local/" + Name); }
    std::string Remote(const std::string& Name) const { return Temp.File("remote/" + Name); }

    // Writes the file with a last write some seconds from now, so that each
    // change is seen as one whatever the clock's grain.
    static void Write(const std::string& Path, const std::string& Contents, int SecondsFromNow = 0)
    {
        std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
        std::ofstream(Path, std::ios::binary | std::ios::trunc) << Contents;
        // The stream above is a temporary, closed at the end of its statement, so no later flush
        // can replace the time set here.
        std::filesystem::last_write_time(Path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(SecondsFromNow));
    }
    static std::string Read(const std::string& Path)
    {
        std::ifstream File(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(File), {}};
    }
    static std::set<std::string> Tree(const std::string& Root)
    {
        std::set<std::string> Names;
        // Folders end in "/": a folder a holding b.txt gives "a/" and "a/b.txt".
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
            Names.insert(std::filesystem::relative(Entry.path(), Root).string() + (Entry.is_directory() ? "/" : ""));
        return Names;
    }
    int Conflicts() { return Sync.GetConflictReconIDs()->Count(); }

    // Temp comes before Sync, so Sync is destroyed first, while its folder still exists.
    TTempFolder Temp;
    TFileSynchronizer Sync{nullptr};
};

