// The ways a two-way folder synchronisation can lose files, each played on
// temporary folders.
#include "FolderPairFixture.h"
#include "FolderScan.h"
#include "SyncFiles.h"

#include "OrvSysUtils.h"
#include "ScopedEnv.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Removes what lies below a folder too deep for whole paths, one folder at a time.
void RemoveBelow(int Folder)
{
    // The listing takes over the descriptor, and closedir closes it at the end. A caller hands
    // over an open folder and must not close it again.
    DIR* Listing = ::fdopendir(Folder);
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        // Opening relative to the parent keeps the path to one name at any depth. Files and
        // symbolic links fail to open with these flags and are unlinked below, so a link's target
        // is not entered.
        const int Sub = ::openat(::dirfd(Listing), Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (Sub >= 0) {
            // The subfolder has to be emptied first, as AT_REMOVEDIR removes only an empty folder.
            RemoveBelow(Sub);
            ::unlinkat(::dirfd(Listing), Name.c_str(), AT_REMOVEDIR);
        } else
            ::unlinkat(::dirfd(Listing), Name.c_str(), 0);
    }
    ::closedir(Listing);
}

// True when at least one warning contains Text; a test can thus check a part of the message
// without its full wording.
bool Told(const TSynchronizer& Sync, const WideString& Text)
{
    return std::any_of(Sync.Warnings.begin(), Sync.Warnings.end(),
                       [&](const WideString& Warning) { return Warning.find(Text) != WideString::npos; });
}

// A file system seam that keeps times to Grain seconds, may refuse
// permission bits, and refuses to delete the files named.
class TCoarseFileSystem : public TSyncFileSystem {
public:
    // With 0 the times pass through unchanged.
    int Grain = 0;
    bool RefuseModes = false;
    bool RefuseTimes = false;
    // Holds bare file names without a folder, so an entry applies on both sides of the pair.
    std::set<std::string> Undeletable;
    int SetTimes(int Fd, const timespec Times[2]) override
    {
        // The overrides report failure by returning an error number, not by returning -1 and
        // setting errno.
        if (RefuseTimes)
            return EIO;
        timespec Kept[2] = {Times[0], Times[1]};
        for (timespec& Time : Kept)
            if (Grain > 0) {
                // Rounds down to a multiple of Grain: with Grain 2, a time of 7.9 seconds is kept
                // as 6 seconds.
                Time.tv_sec -= Time.tv_sec % Grain;
                Time.tv_nsec = 0;
            }
        return TSyncFileSystem::SetTimes(Fd, Kept);
    }
    int ChangeMode(int Fd, mode_t Mode) override { return RefuseModes ? EPERM : TSyncFileSystem::ChangeMode(Fd, Mode); }
    int RemoveFile(const std::string& Name) override
    {
        return Undeletable.contains(fs::path(Name).filename().string()) ? EACCES : TSyncFileSystem::RemoveFile(Name);
    }
};

class FileSafety : public FolderPair {
protected:
    FileSafety() { TSyncFileSystem::SetCurrent(&FileSystem); }
    // The seam holds a pointer to a member of this fixture, so it must be cleared before the
    // member is destroyed.
    ~FileSafety() override { TSyncFileSystem::SetCurrent(nullptr); }
    // The user's review: turns held deletions into deletions when Confirm is set.
    void Review(bool Confirm)
    {
        Sync.OnYieldToUser = [this, Confirm](ISynchronizer* Reviewed, bool) {
            ++Reviews;
            TOrvIntegerList& Conflicts = *Reviewed->GetConflictReconIDs();
            HeldInReview = Conflicts.Count();
            // Without Confirm the loop body does not run: the held items are counted but keep
            // their action.
            for (int I = 0; Confirm && I < Conflicts.Count(); ++I) {
                TSyncItem& Item = *Reviewed->GetSyncItemList()->GetSyncItem(Conflicts[I]);
                // A held item still exists on one side only. A local time stamp means that side is
                // the local one, so the deletion goes there; otherwise it goes to the remote side.
                Item.Action = Item.GetTimeStamp(sdLocal) ? saDeleteLocal : saDeleteRemote;
            }
            // Accepts the review, so the actions as they now stand are carried out.
            return true;
        };
    }
    void SetTime(const std::string& Path, std::chrono::seconds FromNow)
    {
        // Despite its name, FromNow is added to the file's own time stamp and not to the clock.
        fs::last_write_time(Path, fs::last_write_time(Path) + FromNow);
    }
    TCoarseFileSystem FileSystem;
    int Reviews = 0;
    int HeldInReview = 0;
};

TEST_F(FileSafety, ASwappedRemoteDeletesNothingUnattendedAndWaitsForTheReviewer)
{
    for (int I = 0; I < 10; ++I)
        Write(Local("f" + std::to_string(I) + ".txt"), "file " + std::to_string(I));
    Sync.Synchronize(true);
    ASSERT_EQ(Tree(Remote("")).size(), 10u);
    // Another stick at the same place: one file of its own, in a folder of its own.
    fs::rename(Temp.File("remote"), Temp.File("first-stick"));
    // The rename left nothing at the remote path, so this makes a new folder there in which the
    // ten synchronised files are missing.
    Write(Remote("other.txt"), "another stick");

    Sync.Synchronize(true);
    // The ten local files stay and other.txt is still copied over, which makes 11: holding
    // deletions does not hold copies.
    EXPECT_EQ(Tree(Local("")).size(), 11u);
    EXPECT_TRUE(Told(Sync, u"The 10 deletions this would make in " + Utf8ToUtf16(Local("")) + u" are held"));
    EXPECT_TRUE(Told(Sync, u"is not the folder that was synchronised at the last run"));

    // In review the held deletions are conflicts the user may still choose.
    Review(false);
    Sync.Synchronize(false);
    EXPECT_EQ(HeldInReview, 10);
    EXPECT_EQ(Tree(Local("")).size(), 11u);
    Review(true);
    Sync.Synchronize(false);
    // Once confirmed, the ten deletions are made and only the file from the second stick is left.
    EXPECT_EQ(Tree(Local("")), (std::set<std::string>{"other.txt"}));
}

TEST_F(FileSafety, DeletingMoreThanHalfOrAWholeFolderIsHeldButFewerDeletionsAreMade)
{
    for (int I = 0; I < 6; ++I)
        Write(Local("f" + std::to_string(I) + ".txt"), "f");
    Write(Local("pics/1.jpg"), "1");
    Write(Local("pics/2.jpg"), "2");
    Sync.Synchronize(true);
    // Two of eight files are a quarter, below the half at which deletions are held, so these go
    // through.
    fs::remove(Remote("f0.txt"));
    fs::remove(Remote("f1.txt"));
    Sync.Synchronize(true);
    EXPECT_FALSE(fs::exists(Local("f0.txt")));
    EXPECT_FALSE(fs::exists(Local("f1.txt")));
    // Now two of the six remaining files go, only a third, but they are everything in pics, and
    // that alone holds them.
    fs::remove_all(Remote("pics"));
    Sync.Synchronize(true);
    EXPECT_TRUE(fs::exists(Local("pics/1.jpg")));
    EXPECT_TRUE(Told(Sync, u"all of a folder's among them"));
    // One held conflict for each of the two pictures.
    ASSERT_EQ(Conflicts(), 2);
    EXPECT_NE(Sync.DescribeConflict((*Sync.GetConflictReconIDs())[0]).find(u"is missing from"), WideString::npos);
}

TEST_F(FileSafety, EqualTimesWithDifferentSizesAreAConflict)
{
    Write(Local("same.txt"), "short");
    Write(Remote("same.txt"), "much longer text");
    // With equal times neither side is newer, so only the sizes, 5 and 16 bytes, show that the
    // versions differ.
    fs::last_write_time(Remote("same.txt"), fs::last_write_time(Local("same.txt")));
    Sync.Synchronize(true);
    EXPECT_EQ(Conflicts(), 1);
    // A later edit on one side does not overwrite the other version.
    Write(Local("same.txt"), "edited", 10);
    // The local edit does not settle the conflict: the remote text must survive and the file must
    // still count as one conflict.
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("same.txt")), "much longer text");
    EXPECT_EQ(Conflicts(), 1);
}

TEST_F(FileSafety, AWholeHourShiftCountsAsUnchangedOnlyForTheSameContentsOrAWholeTreeShift)
{
    Write(Local("edited.txt"), "one");
    Write(Local("touched.txt"), "two");
    Write(Local("other.txt"), "three");
    Sync.Synchronize(true);
    // An edit that happens to lie two hours on, and a file only touched by two hours.
    Write(Local("edited.txt"), "ONE");
    // "ONE" is as long as "one" and the shift is exactly two hours, so size and time alone look
    // like a mere clock change. Only the contents reveal the edit.
    fs::last_write_time(Local("edited.txt"), fs::last_write_time(Remote("edited.txt")) + std::chrono::hours(2));
    SetTime(Local("touched.txt"), std::chrono::hours(2));
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("edited.txt")), "ONE");
    // The single action is the copy of edited.txt; touched.txt has the same shift but unchanged
    // contents, so it needs none.
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 1);

    // Every file of the remote tree shifted by one hour (a time zone, a file system): nothing to do.
    Sync.Synchronize(true);
    // The shift has to reach each file of the tree to count as a shift of the whole tree.
    for (const char* Name : {"edited.txt", "touched.txt", "other.txt"})
        SetTime(Remote(Name), std::chrono::hours(1));
    Sync.Synchronize(true);
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 0);

    // Never synchronised, three hours apart: the same change only with the same contents.
    Write(Local("new-same.txt"), "x");
    Write(Remote("new-same.txt"), "x");
    Write(Local("new-other.txt"), "y");
    Write(Remote("new-other.txt"), "z");
    // Both new pairs have equal sizes and the same three-hour gap, with no earlier run to compare
    // against. The contents decide: "x" and "x" agree, "y" and "z" become the one conflict.
    fs::last_write_time(Remote("new-same.txt"), fs::last_write_time(Local("new-same.txt")) + std::chrono::hours(3));
    fs::last_write_time(Remote("new-other.txt"), fs::last_write_time(Local("new-other.txt")) + std::chrono::hours(3));
    Sync.Synchronize(true);
    EXPECT_EQ(Conflicts(), 1);
    EXPECT_NE(Sync.DescribeConflict((*Sync.GetConflictReconIDs())[0]).find(u"new-other.txt"), WideString::npos);
}

TEST_F(FileSafety, StaleTemporaryFilesAreRemovedAndOtherEntriesLeftAlone)
{
    Write(Local("real.txt"), "r");
    Write(Remote("tmp-1A2B3C4D.tmp"), "half a copy");
    // A stale copy in a subfolder must be found too, not only one at the top.
    Write(Remote("sub/tmp-FF.tmp"), "");
    Write(Remote("tmp-notours.tmp"), "a user's file"); // not a name the copy makes
    ASSERT_EQ(::mkfifo(Local("pipe").c_str(), 0600), 0);
    Sync.Synchronize(true);
    // The user's tmp-notours.tmp is carried over like an ordinary file, since "notours" is not
    // hexadecimal. The pipe stays where it was and has no counterpart on the remote side.
    EXPECT_EQ(Tree(Local("")), (std::set<std::string>{"pipe", "real.txt", "sub/", "tmp-notours.tmp"}));
    EXPECT_EQ(Tree(Remote("")), (std::set<std::string>{"real.txt", "sub/", "tmp-notours.tmp"}));
    EXPECT_TRUE(Told(Sync, Utf8ToUtf16(Local("pipe")) + u" is not a regular file"));
    // Told is satisfied by one warning or several; this count makes sure that the pipe is named in
    // exactly one.
    EXPECT_EQ(std::count_if(Sync.Warnings.begin(), Sync.Warnings.end(),
                            [](const WideString& W) { return W.find(u"pipe") != WideString::npos; }),
              1);
    // A file that became a pipe is not deleted on the other side.
    fs::remove(Local("real.txt"));
    // The regular file is gone but its name is still taken. Treating that as a deletion would
    // remove the remote copy.
    ASSERT_EQ(::mkfifo(Local("real.txt").c_str(), 0600), 0);
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("real.txt")), "r");
}

TEST_F(FileSafety, CoarseTimesAndRefusedModesNeitherRepeatCopiesNorFailThem)
{
    FileSystem.Grain = 2;
    FileSystem.RefuseModes = true;
    for (int I = 0; I < 5; ++I) {
        Write(Local("f" + std::to_string(I) + ".txt"), "f" + std::to_string(I));
        fs::permissions(Local("f" + std::to_string(I) + ".txt"), fs::perms(0664), fs::perm_options::replace);
        // Spreads the times over fractions of a second: measured from f0's final time, f4 lies 4 *
        // 333 + 1 = 1333 ms later. The two-second grain cannot keep such times exactly.
        fs::last_write_time(Local("f" + std::to_string(I) + ".txt"),
                            fs::last_write_time(Local("f0.txt")) + std::chrono::milliseconds(333 * I + 1));
    }
    Sync.Synchronize(true);
    // A refused mode change is tolerated without a warning, and the files still arrive.
    EXPECT_TRUE(Sync.Warnings.empty());
    EXPECT_EQ(Tree(Local("")), Tree(Remote("")));
    Sync.Synchronize(true);
    // The copies' times were rounded down, and that difference must not be taken for a change, or
    // each run would copy again.
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 0);
    // An edit on the exact side within the coarse side's grain is still an edit.
    Write(Local("f1.txt"), "edited");
    // The extra 700 ms is less than the grain of 2 seconds, so a comparison of rounded times alone
    // could miss this edit.
    fs::last_write_time(Local("f1.txt"), fs::last_write_time(Local("f1.txt")) + std::chrono::milliseconds(700));
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("f1.txt")), "edited");
    EXPECT_EQ(Conflicts(), 0);
    // A copy that fails at a later step leaves no temporary file, and says which file it was.
    FileSystem.RefuseTimes = true;
    Write(Local("f2.txt"), "not carried", 20);
    Sync.Synchronize(true);
    EXPECT_TRUE(Told(Sync, u"\"" + Utf8ToUtf16(Local("f2.txt")) + u"\" was not copied to " + Utf8ToUtf16(Remote(""))));
    EXPECT_TRUE(Sync.RunFailed);
    // Both sides still have an f2.txt, the remote one with its old text, so a temporary file left
    // by the failed copy would make the trees differ.
    EXPECT_EQ(Tree(Remote("")), Tree(Local("")));
    FileSystem.RefuseTimes = false;
    // The failed copy must not have been recorded as done: the next run has to try it again.
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("f2.txt")), "not carried");
}

TEST_F(FileSafety, AnUndeletableFileIsNamedAndTheRestIsCarried)
{
    // Five files keep the two deletions below half, so they are carried out and not held for
    // review.
    for (const char* Name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        Write(Local(Name), Name);
    Sync.Synchronize(true);
    FileSystem.Undeletable = {"a.txt"};
    fs::remove(Local("a.txt"));
    fs::remove(Local("b.txt"));
    Write(Local("new.txt"), "n");
    Sync.Synchronize(true);
    // One failed deletion marks the run as failed, yet b.txt is deleted and new.txt copied in the
    // same run.
    EXPECT_TRUE(Sync.RunFailed);
    EXPECT_TRUE(Told(Sync, u"Could not delete \"" + Utf8ToUtf16(Remote("a.txt")) + u"\""));
    EXPECT_FALSE(fs::exists(Remote("b.txt")));
    EXPECT_TRUE(fs::exists(Remote("new.txt")));
    FileSystem.Undeletable.clear();
    // The deletion is still pending after the failure, so a.txt is removed now and not copied back
    // as if it were new.
    Sync.Synchronize(true);
    EXPECT_FALSE(fs::exists(Remote("a.txt")));
    EXPECT_FALSE(Sync.RunFailed);
}

TEST_F(FileSafety, AFolderWhosePathIsTooLongIsSkippedAndTheRestCarried)
{
    Write(Local("short.txt"), "s");
    // Deeper than a path may be: made one folder at a time from the folder above.
    int Fd = ::open(Local("").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string Part(200, 'p');
    // 25 names of 200 bytes with their separators make 5025 bytes, above the 4096 that Linux
    // allows for a path. Working from the parent's descriptor keeps each call within the limit.
    for (int Depth = 0; Depth < 25; ++Depth) {
        ASSERT_EQ(::mkdirat(Fd, Part.c_str(), 0755), 0);
        const int Next = ::openat(Fd, Part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(Fd);
        // The parent is already closed, so one descriptor is open at a time and the loop ends
        // holding the deepest folder.
        Fd = Next;
    }
    ::close(::openat(Fd, "deep.txt", O_WRONLY | O_CREAT, 0644));
    ::close(Fd);
    Sync.Synchronize(true);
    EXPECT_TRUE(fs::exists(Remote("short.txt")));
    EXPECT_TRUE(Told(Sync, u"is longer than the system allows"));
    // The skipped folder must not look deleted or new on the second run, so neither the files nor
    // the folders have anything to do.
    Sync.Synchronize(true);
    EXPECT_EQ(Sync.GetReconIDs()->Count(), 0);
    EXPECT_EQ(Sync.DirSynchronizer()->GetReconIDs()->Count(), 0);
    // Removal by full path would meet the same length limit, so the tree is emptied here before
    // the fixture cleans up. RemoveBelow closes the descriptor it is given.
    RemoveBelow(::open(Local("").c_str(), O_RDONLY | O_DIRECTORY));
    RemoveBelow(::open(Remote("").c_str(), O_RDONLY | O_DIRECTORY));
}

TEST_F(FileSafety, APairWithOneFolderInsideTheOtherIsRefused)
{
    Write(Local("a.txt"), "a");
    fs::create_directories(Local("Backup"));
    Sync.SetRemotePath(Utf8ToUtf16(Local("Backup")));
    EXPECT_THROW(Sync.Synchronize(true), EOrvGeneralError);
    // The refusal has to come before any copying, or a.txt would already lie in Backup.
    EXPECT_TRUE(fs::is_empty(Local("Backup")));
}

TEST_F(FileSafety, NamesAreCarriedAsBytesAndNeverTakenAsPatterns)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, but a dot follows, so a strict conversion
    // would lose the name.
    const std::string Latin1 = "caf\xe9.txt"; // not UTF-8
    // Each file contains its own name, so a file that arrives under the wrong name can be
    // recognised.
    for (const std::string& Name : {Latin1, std::string("what?.txt"), std::string("star*.txt"), std::string("s.txt")})
        Write(Local(Name), Name);
    Sync.Synchronize(true);
    EXPECT_TRUE(Sync.Warnings.empty());
    EXPECT_EQ(Tree(Remote("")), Tree(Local("")));
    EXPECT_EQ(Read(Remote(Latin1)), Latin1);
    Write(Local("what?.txt"), "changed", 10);
    Write(Local(Latin1), "changed too", 10);
    // One deletion out of four files is below half and goes through without review.
    fs::remove(Local("star*.txt"));
    Sync.Synchronize(true);
    EXPECT_EQ(Read(Remote("what?.txt")), "changed");
    EXPECT_EQ(Read(Remote(Latin1)), "changed too");
    EXPECT_FALSE(fs::exists(Remote("star*.txt")));
    EXPECT_TRUE(fs::exists(Remote("s.txt")));
    // The conversion must be reversible from both ends: wide to bytes and back, and bytes to wide
    // and back.
    EXPECT_EQ(FileNameToWide(WideToFileName(FileNameToWide(Latin1))), FileNameToWide(Latin1));
    EXPECT_EQ(WideToFileName(FileNameToWide(Latin1)), Latin1);
}

TEST_F(FileSafety, StateFilesArePrivateWrittenWholeAndAFolderInTheirPlaceIsSetAside)
{
    // Set before the synchronizer is made, so that its state files land in the temporary folder
    // and not in the user's own data.
    TScopedEnv Data("XDG_DATA_HOME", Temp.File("data"));
    TFileSynchronizer Fresh(nullptr);
    Fresh.SetLocalPath(Utf8ToUtf16(Local("")));
    Fresh.SetRemotePath(Utf8ToUtf16(Remote("")));
    Fresh.StartReplicationLife(true);
    Write(Local("a.txt"), "a");
    // The empty state file of a new pair is a first run, without a word.
    Fresh.Synchronize(true);
    EXPECT_TRUE(Fresh.Warnings.empty());
    const std::string State = Utf16ToUtf8(Fresh.SyncItemListFileName);
    EXPECT_EQ(fs::status(State).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(State + ".check").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(fs::path(State).parent_path()).permissions(), fs::perms(0700));
    for (const auto& Entry : fs::directory_iterator(fs::path(State).parent_path()))
        EXPECT_FALSE(Entry.path().string().ends_with(".new")) << Entry.path();

    fs::remove(State);
    // A file cannot be renamed onto a folder, so the folder must be moved away before the state
    // can be written. The entry inside also means that a plain rmdir would fail.
    fs::create_directories(State + "/inside");
    Fresh.Synchronize(true);
    EXPECT_TRUE(Told(Fresh, u"set aside"));
    EXPECT_TRUE(fs::is_regular_file(State));
    // The folder is kept under another name, not deleted, because what it holds may belong to the
    // user.
    EXPECT_TRUE(fs::is_directory(State + ".set-aside"));
}

TEST_F(FileSafety, ADeleteAgainstAnEditSaysSo)
{
    Write(Local("a.txt"), "a");
    Write(Local("b.txt"), "b");
    Write(Local("c.txt"), "c");
    Sync.Synchronize(true);
    // With b.txt and c.txt present this is one deletion of three, below the limit for holding. The
    // conflict therefore comes from the local edit alone.
    fs::remove(Remote("a.txt"));
    Write(Local("a.txt"), "edited", 10);
    Sync.Synchronize(true);
    ASSERT_EQ(Conflicts(), 1);
    EXPECT_EQ(Sync.DescribeConflict((*Sync.GetConflictReconIDs())[0]),
              u"a.txt was deleted in " + Utf8ToUtf16(Remote("")) + u" and changed in " + Utf8ToUtf16(Local("")) +
                  u", and is left as it is.");
}

TEST(FolderScan, ACancelWhileBothScansRunEndsTheScanAndJoinsBoth)
{
    TTempFolder Temp;
    fs::create_directories(Temp.File("a/deep/er"));
    TFileScan Local, Remote;
    int Begun = 0;
    auto Cancel = [&](const WideString&, Integer) {
        // Only the first call aborts, since Begun equals 1 just once.
        if (++Begun == 1)
            Abort();
    };
    EXPECT_THROW(GetABFileLists(Local, Temp.WideFile("a"), Remote, Temp.WideFile("a"), false, {}, Cancel, [] {}),
                 EAbort);
    // Starting at 1 makes the next call count as 2, so the same callback now lets the scan finish.
    // The two lists from the cancelled scan are used again.
    Begun = 1;
    EXPECT_NO_THROW(GetABFileLists(Local, Temp.WideFile("a"), Remote, Temp.WideFile("a"), true, {}, Cancel, [] {}));
    EXPECT_EQ(Local.Reports.size(), 2u);
}

} // namespace
