#include "FolderPairFixture.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST_F(FolderPair, TwoWayRunWithChangesOnBothSidesAndAConflict)
{
    Write(Local("a.txt"), "a1");
    Write(Local("sub/b.txt"), "b1");
    Write(Remote("c.txt"), "c1");
    Write(Remote("empty/deeper/.keep"), "");
    Sync.Synchronize(false);
    for (const WideString& Warning : Sync.Warnings)
        ADD_FAILURE() << Utf16ToUtf8(Warning);
    EXPECT_EQ(Tree(Local("")), Tree(Remote("")));
    EXPECT_EQ(Read(Remote("sub/b.txt")), "b1");
    EXPECT_EQ(Read(Local("c.txt")), "c1");
    // File times carry to a tenth of a microsecond.
    EXPECT_LT(abs(fs::last_write_time(Local("c.txt")) - fs::last_write_time(Remote("c.txt"))),
              std::chrono::nanoseconds(100));

    Write(Local("a.txt"), "a2", 10);
    fs::remove(Remote("c.txt"));
    Write(Remote("d.txt"), "d1");
    Write(Local("sub/b.txt"), "b-local", 20);
    Write(Remote("sub/b.txt"), "b-remote", 30);
    fs::remove_all(Local("empty"));
    Sync.Synchronize(false);
    EXPECT_EQ(Read(Remote("a.txt")), "a2");
    EXPECT_FALSE(fs::exists(Local("c.txt")));
    EXPECT_EQ(Read(Local("d.txt")), "d1");
    EXPECT_EQ(Read(Local("sub/b.txt")), "b-local");
    EXPECT_EQ(Read(Remote("sub/b.txt")), "b-remote");
    EXPECT_EQ(Conflicts(), 1);
    EXPECT_FALSE(fs::exists(Remote("empty")));

    // Nothing changed: nothing to do, the conflict is offered again.
    Sync.Synchronize(false);
    ASSERT_EQ(Sync.GetReconIDs()->Count(), 1);
    EXPECT_EQ(Conflicts(), 1);
    // The review shows the desktop's icon for the kind of file.
    const TGraphic* Icon = Sync.GetIcon((*Sync.GetReconIDs())[0]);
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(Icon->Width(), 32);
}

TEST_F(FolderPair, ALetterCaseRenameIsCarriedAsARename)
{
    Write(Local("Docs/Report.txt"), "r");
    Sync.Synchronize(false);
    fs::rename(Local("Docs/Report.txt"), Local("Docs/REPORT.TXT"));
    Sync.Synchronize(false);
    EXPECT_EQ(Tree(Remote("")), (std::set<std::string>{"Docs/", "Docs/REPORT.TXT"}));
    EXPECT_EQ(Read(Remote("Docs/REPORT.TXT")), "r");
    EXPECT_EQ(Sync.SyncItemList()->Count(), 1);
    // The next run finds both sides in step.
    Sync.Synchronize(false);
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 0);
}

TEST_F(FolderPair, AMissingRootStopsTheRunBeforeAnythingChanges)
{
    Write(Local("a.txt"), "a");
    Sync.Synchronize(false);
    fs::remove_all(Local(""));
    try {
        Sync.Synchronize(false);
        ADD_FAILURE() << "nothing raised";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), Utf8ToUtf16(Local("")) + u" does not exist.");
    }
    EXPECT_TRUE(fs::exists(Remote("a.txt")));
}

TEST_F(FolderPair, AnEmptiedRootDeletesNothingOnTheOtherSide)
{
    Write(Local("a.txt"), "a");
    Write(Local("sub/b.txt"), "b");
    Sync.Synchronize(false);
    // As an unmounted drive would leave its mount point.
    fs::remove_all(Local(""));
    fs::create_directories(Local(""));
    Sync.Synchronize(false);
    EXPECT_TRUE(fs::exists(Remote("a.txt")));
    EXPECT_TRUE(fs::exists(Remote("sub/b.txt")));
    ASSERT_FALSE(Sync.Warnings.empty());
    EXPECT_NE(Sync.Warnings.front().find(u"is empty, though it was not at the last run"), WideString::npos);
}

TEST_F(FolderPair, AnUnreadableFolderDeletesNothingOnTheOtherSide)
{
    Write(Local("open.txt"), "o");
    Write(Local("locked/inside.txt"), "i");
    Sync.Synchronize(false);
    // Root reads every folder, so the run goes to an ordinary user who owns the tree.
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(Temp.Path().c_str(), 65534, 65534), 0);
        for (const auto& Entry : fs::recursive_directory_iterator(Temp.Path()))
            ASSERT_EQ(::chown(Entry.path().c_str(), 65534, 65534), 0);
    }
    fs::permissions(Local("locked"), fs::perms::none);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(3);
            Sync.Synchronize(false);
            const bool Kept = fs::exists(Remote("locked/inside.txt"));
            bool Told = false;
            for (const WideString& Warning : Sync.Warnings)
                Told |= Warning.find(u"could not be read") != WideString::npos;
            std::_Exit(Kept && Told ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(Local("locked"), fs::perms::all);
}

TEST_F(FolderPair, AStateFileOfAnotherPairIsSetAsideAndTheRunIsAFirstRun)
{
    Write(Local("a.txt"), "a");
    Write(Local("b.txt"), "b");
    Sync.Synchronize(false);
    // The same state file now meets another remote folder that lacks b.txt
    // and holds another a.txt: a run that trusted the state would delete
    // the local b.txt and take one a.txt over the other.
    const std::string Other = Temp.File("other/");
    Write(Other + "a.txt", "other", 50);
    Sync.SetRemotePath(Utf8ToUtf16(Other));
    Sync.Synchronize(false);
    EXPECT_EQ(Read(Local("b.txt")), "b");
    EXPECT_EQ(Read(Other + "b.txt"), "b");
    EXPECT_EQ(Read(Local("a.txt")), "a");
    EXPECT_EQ(Read(Other + "a.txt"), "other");
    EXPECT_EQ(Conflicts(), 1);
    EXPECT_TRUE(fs::exists(Temp.File("state.snc.set-aside")));
    ASSERT_FALSE(Sync.Warnings.empty());
    EXPECT_NE(Sync.Warnings.front().find(u"set aside"), WideString::npos);
}

TEST_F(FolderPair, ADamagedStateFileIsSetAside)
{
    Write(Local("a.txt"), "a");
    Sync.Synchronize(false);
    {
        std::fstream State(Temp.File("state.snc"), std::ios::in | std::ios::out | std::ios::binary);
        State.seekp(264);
        State.write("\0\0\0\0\0\0\0\0", 8); // one last-sync stamp gone
    }
    fs::remove(Remote("a.txt"));
    Sync.Synchronize(false);
    EXPECT_TRUE(fs::exists(Local("a.txt")));
    EXPECT_TRUE(fs::exists(Remote("a.txt")));
}

TEST_F(FolderPair, ATargetChangedAfterTheScanIsLeftAsAConflict)
{
    Write(Local("a.txt"), "a1");
    Write(Local("gone.txt"), "g1");
    Sync.Synchronize(false);
    Write(Local("a.txt"), "a2", 10);
    fs::remove(Local("gone.txt"));
    Sync.OnYieldToUser = [&](ISynchronizer*, bool) {
        Write(Remote("a.txt"), "edited meanwhile", 20);
        Write(Remote("gone.txt"), "edited too", 20);
        return true;
    };
    Sync.Synchronize(false);
    Sync.OnYieldToUser = nullptr;
    EXPECT_EQ(Read(Remote("a.txt")), "edited meanwhile");
    EXPECT_EQ(Read(Remote("gone.txt")), "edited too");
    EXPECT_EQ(Sync.Warnings.size(), 2u);
    // The next run sees both sides changed: a conflict for the user.
    Sync.Synchronize(false);
    EXPECT_EQ(Conflicts(), 2);
    EXPECT_EQ(Read(Local("a.txt")), "a2");
}

TEST_F(FolderPair, NamesTooLongForTheStateFileAreFoundAgainByTheirFullName)
{
    const std::string Deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    Write(Local(Deep + "long.txt"), "l");
    Write(Local(Deep + "long2.txt"), "m");
    Write(Local("caf\xc3\xa9-\xce\xb1.txt"), "greek"); // not all of it fits the code page
    for (const char* Other : {"1.txt", "2.txt", "3.txt"})
        Write(Local(Other), Other);
    Sync.Synchronize(false);
    Sync.Synchronize(false);
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 0);
    fs::remove(Remote(Deep + "long.txt"));
    fs::remove(Remote("caf\xc3\xa9-\xce\xb1.txt"));
    Sync.Synchronize(false);
    // Deleted, not copied back: the items kept their last synchronisation.
    EXPECT_FALSE(fs::exists(Local(Deep + "long.txt")));
    EXPECT_FALSE(fs::exists(Local("caf\xc3\xa9-\xce\xb1.txt")));
    EXPECT_TRUE(fs::exists(Local(Deep + "long2.txt")));
}

TEST_F(FolderPair, ReadOnlyTargetsAreReplacedAndAttributesCarried)
{
    Write(Local("r.txt"), "1");
    Sync.Synchronize(false);
    fs::permissions(Remote("r.txt"), fs::perms::owner_read | fs::perms::group_read);
    Write(Local("r.txt"), "2", 10);
    fs::permissions(Local("r.txt"), fs::perms::owner_read, fs::perm_options::replace);
    Sync.Synchronize(false);
    EXPECT_EQ(Read(Remote("r.txt")), "2");
    EXPECT_EQ(fs::status(Remote("r.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FolderPair, AReadOnlyChangeAloneIsCarriedBothWays)
{
    Write(Local("a.txt"), "a");
    Write(Local("b/c.txt"), "c");
    Sync.Synchronize(false);
    const auto Writable = [](const std::string& Path) {
        return (fs::status(Path).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    fs::permissions(Local("a.txt"), fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(Remote("b/c.txt"), fs::perms::owner_write, fs::perm_options::remove);
    Sync.Synchronize(false);
    EXPECT_FALSE(Writable(Remote("a.txt")));
    EXPECT_FALSE(Writable(Local("b/c.txt")));
    fs::permissions(Remote("a.txt"), fs::perms::owner_write, fs::perm_options::add);
    Sync.Synchronize(false);
    EXPECT_TRUE(Writable(Local("a.txt")));
    EXPECT_EQ(Read(Local("a.txt")), "a");
}

TEST_F(FolderPair, CopiesKeepTheirPermissionsAndLinksAreNeitherFollowedNorWrittenThrough)
{
    Write(Local("a.txt"), "a");
    fs::permissions(Local("a.txt"), fs::perms(0640), fs::perm_options::replace);
    Write(Local("bin/tool.sh"), "#!/bin/sh");
    fs::permissions(Local("bin/tool.sh"), fs::perms(0755), fs::perm_options::replace);
    fs::create_directory_symlink(".", Local("loop")); // would make an endless tree
    fs::create_symlink("a.txt", Local("link.txt"));
    // The remote side has a real folder where the local side has a link to one.
    Write(Remote("shared/keep.txt"), "k");
    fs::create_directories(Temp.File("elsewhere"));
    fs::create_directory_symlink(Temp.File("elsewhere"), Local("shared"));

    Sync.Synchronize(false);
    EXPECT_EQ(Tree(Remote("")), (std::set<std::string>{"a.txt", "bin/", "bin/tool.sh", "shared/", "shared/keep.txt"}));
    EXPECT_EQ(fs::status(Remote("a.txt")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(Remote("bin/tool.sh")).permissions(), fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(Temp.File("elsewhere")));
    int Told = 0;
    for (const WideString& Warning : Sync.Warnings)
        Told += Warning.find(u"is a symbolic link") != WideString::npos;
    EXPECT_EQ(Told, 3);

    // A file the last run knew that became a link on one side is not deleted on the other.
    Write(Local("b.txt"), "b");
    Sync.Synchronize(false);
    ASSERT_TRUE(fs::exists(Remote("b.txt")));
    fs::remove(Local("b.txt"));
    fs::create_symlink("a.txt", Local("b.txt"));
    Sync.Synchronize(false);
    EXPECT_EQ(Read(Remote("b.txt")), "b");
}

} // namespace
