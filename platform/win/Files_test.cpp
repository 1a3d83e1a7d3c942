/*
 * Runs Win32-style file calls against real files in a temporary folder on a POSIX system, and
 * checks the result, the last error and often what stat or a plain stream then sees. The fixture
 * turns short names into full paths: wide ones for the calls under test, narrow ones for the POSIX
 * side that prepares and inspects files. A failed call is followed at once by the check of
 * GetLastError, because a later call may overwrite the code. Umask, time zone and current folder
 * belong to the whole process, so tests that change one put it back.
 */
#include "Files.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, and with it a new Folder, so tests can reuse
// names such as "shared" without meeting each other's files.
class FilesTest : public ::testing::Test {
protected:
    WideString Name(const std::string& name) const { return Folder.WideFile(name); }

    void MakeFile(const std::string& name, const std::string& contents = "x") const
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next call looks at it. An existing file is emptied first.
        std::ofstream(Folder.File(name)) << contents;
    }

    std::string Contents(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, so comparing with "" does not by
        // itself prove that the file exists.
        std::ifstream in(Folder.File(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The caller must close a handle that it gets. On failure nothing else is called here, so the
    // caller can still read the error code.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) const
    {
        return CreateFileW(Name(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, 0);
    }

    // Gathers the names in a set, so the order in which the file system lists them does not
    // matter. If the search cannot start, the result is empty and the last error is left for the
    // caller to check.
    std::set<std::string> Find(const std::string& pattern) const
    {
        std::set<std::string> names;
        WIN32_FIND_DATAW data;
        const HANDLE search = FindFirstFileW(Name(pattern).c_str(), &data);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileW has already filled in the first entry, so it must be stored before
        // FindNextFileW overwrites the data.
        do
            names.insert(Utf16ToUtf8(data.cFileName));
        while (FindNextFileW(search, &data));
        // Tells a normal end from a search that broke off. It is checked before FindClose, which
        // might change the last error.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        return names;
    }

    TTempFolder Folder;
};

TEST_F(FilesTest, WritesReadsSeeksAndCutsAFile)
{
    const HANDLE file = Open("f.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Numbers 0 to 2 belong to the standard streams on POSIX, so a file's handle must lie above
    // them.
    EXPECT_GE(file, 3);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &count, nullptr));
    EXPECT_EQ(count, 11u);
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);

    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    // The zeros matter: ReadFile adds no terminator, and the comparison below needs one after the
    // five bytes read.
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 5u); // stops short only at the end
    EXPECT_STREQ(buffer, "world");

    Int64 position = 0;
    // Six back from the end of 11 bytes is position 5. SetEndOfFile cuts at the current position,
    // so just "hello" remains.
    ASSERT_TRUE(SetFilePointerEx(file, -6, &position, FILE_END));
    EXPECT_EQ(position, 5);
    ASSERT_TRUE(SetEndOfFile(file));
    Int64 size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 5);

    // A seek to before the start must fail. The failure value is also a possible low half of a
    // position, so the error code is what settles it.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(0)); // never the standard input
    EXPECT_EQ(Contents("f.bin"), "hello");
}

TEST_F(FilesTest, SetFilePointerTakesAndGivesTheHighPart)
{
    const HANDLE file = Open("big", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The high part goes both in and out. With 1 here and 5 as the low part the position is
    // 4294967296 + 5, and the call hands back the same two halves. Seeking there writes nothing,
    // so the file stays empty.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    Int64 position = 0;
    ASSERT_TRUE(SetFilePointerEx(file, 0, &position, FILE_CURRENT));
    EXPECT_EQ(position, (Int64(1) << 32) + 5);
    // Beyond 32 bits without the high part the position cannot be told.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    CloseHandle(file);
}

TEST_F(FilesTest, CreationDispositions)
{
    MakeFile("old", "contents");
    EXPECT_EQ(Open("old", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Open("missing", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder gives the same code as a missing file, just as POSIX has one ENOENT for
    // both. ERROR_PATH_NOT_FOUND is what comes back when a file stands where a folder is needed,
    // the ENOTDIR case below.
    EXPECT_EQ(Open("missing/f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open("old/f", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE); // a file on the way
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open("", GENERIC_READ, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);

    // OPEN_ALWAYS must keep the contents of a file that exists, unlike TRUNCATE_EXISTING further
    // down.
    HANDLE file = Open("old", GENERIC_READ, 0, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(Contents("old"), "contents");

    file = Open("old", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(Contents("old"), "");
    // CREATE_ALWAYS would empty the file, so asking for it with read access alone is refused as a
    // bad parameter.
    EXPECT_EQ(Open("old", GENERIC_READ, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(CreateDirectoryW(Name("dir").c_str(), nullptr));
    // POSIX can open a folder for reading, but here it must be refused like a file without
    // permission.
    EXPECT_EQ(Open("dir", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, TemporaryFilesArePrivateToTheOwner)
{
    // No umask, so that the modes asked for show unchanged.
    struct TNoUmask {
        // umask returns the mask it replaces, which is kept for the destructor. That way the old
        // mask comes back even when a failed ASSERT leaves the test early.
        mode_t Saved = ::umask(0);
        ~TNoUmask() { ::umask(Saved); }
    } noUmask;
    // The temporary flag alone decides the mode: 0600 with it, even next to FILE_ATTRIBUTE_NORMAL,
    // and 0666 without it.
    const struct {
        const char* Name;
        DWORD Attributes;
        mode_t Mode;
    } cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL, 0666},
        {"temporary", FILE_ATTRIBUTE_TEMPORARY, 0600},
        {"temporary-normal", FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL, 0600},
    };
    for (const auto& c : cases) {
        const HANDLE file = CreateFileW(Name(c.Name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        c.Attributes, 0);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        struct stat info;
        ASSERT_EQ(::stat(Folder.File(c.Name).c_str(), &info), 0);
        // The mask 07777 drops the file type bits and keeps the permissions with the set-ID and
        // sticky bits.
        EXPECT_EQ(info.st_mode & 07777, c.Mode) << c.Name;
    }
}

TEST_F(FilesTest, ANewFileTakesItsTemplatesPermissions)
{
    struct TUmask {
        mode_t Saved = ::umask(022);
        ~TUmask() { ::umask(Saved); }
    } umask022;
    // Under umask 022 a plain creation would turn 0664 into 0644, so getting 0664 shows that the
    // mask is not applied. For "readonly", 0444 gains the owner's write bit 0200 and becomes 0644.
    // For "setuid", 04755 keeps just its lower nine bits, 0755.
    const struct {
        const char* Name;
        mode_t Template;
        mode_t Made;
    } cases[] = {
        {"shared", 0664, 0664}, // exact, past the umask
        {"script", 0750, 0750},
        {"readonly", 0444, 0644}, // writable for the handle that writes it
        {"setuid", 04755, 0755},  // a copy never gains set-user-ID
    };
    for (const auto& c : cases) {
        const std::string source = std::string(c.Name) + ".source";
        MakeFile(source);
        // chmod is not subject to the umask, so the source has exactly the mode in the table.
        ASSERT_EQ(::chmod(Folder.File(source).c_str(), c.Template), 0);
        const HANDLE from = Open(source, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_NE(from, INVALID_HANDLE_VALUE);
        // FILE_ATTRIBUTE_TEMPORARY without a template gives 0600, so this also checks that the
        // template's mode wins over the attribute.
        const HANDLE made = CreateFileW(Name(c.Name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY, from);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << c.Name;
        CloseHandle(made);
        CloseHandle(from);
        struct stat info;
        ASSERT_EQ(::stat(Folder.File(c.Name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.Made) << c.Name;
    }
    // A template that is not an open handle makes the whole call fail; it is not quietly ignored.
    EXPECT_EQ(CreateFileW(Name("no template").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 12345),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, SearchesMarkSymbolicLinksAndDoNotNeedTheirTargets)
{
    MakeFile("file", "1234");
    ASSERT_EQ(::mkdir(Folder.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("file", Folder.File("to-file").c_str()), 0);
    // This link leads back to its own folder, so a caller that walked into it would go round in
    // circles. The reparse point flag is what lets callers recognise such entries and stay out.
    ASSERT_EQ(::symlink(".", Folder.File("loop").c_str()), 0);
    ASSERT_EQ(::symlink("gone", Folder.File("dangling").c_str()), 0);
    // Indexing the map with a name that was not found gives 0. Each value expected below is
    // nonzero, so a missing entry fails its check.
    std::map<std::string, DWORD> found;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(Name("*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        found[Utf16ToUtf8(data.cFileName)] = data.dwFileAttributes;
    while (FindNextFileW(search, &data));
    FindClose(search);
    EXPECT_EQ(found["file"], FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(found["folder"], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found["to-file"], FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(found["loop"], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    // There is no target to ask for its kind, yet the entry must still be listed, and it counts as
    // a file.
    EXPECT_EQ(found["dangling"], FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    // A name without wildcards must report the link itself in the same way as a listing does.
    const HANDLE one = FindFirstFileW(Name("loop").c_str(), &data);
    ASSERT_NE(one, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    FindClose(one);
}

// One row of the table: what the first handle asks for and lets others do, the same for the
// second, and whether the second open succeeds.
struct SharingCase {
    DWORD FirstAccess, FirstShare, SecondAccess, SecondShare;
    bool SecondOpens;
};

TEST_F(FilesTest, SharingModesHoldBetweenHandles)
{
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = R | W;
    constexpr DWORD ShareR = FILE_SHARE_READ, ShareW = FILE_SHARE_WRITE, ShareRW = ShareR | ShareW;
    // The check works both ways: each handle's access must be allowed by the other's share mode.
    // With RW/ShareR then R/ShareR, the first allows the reading, but the second does not allow
    // the writing already going on, so it fails. The next row differs only in that the second also
    // shares writing, and it opens.
    const SharingCase cases[] = {
        {R, ShareR, W, ShareRW, false},   // writers shut out: a second writer fails
        {R, ShareR, RW, ShareRW, false},
        {R, ShareR, R, ShareR, true},     // readers that shut writers out coexist
        {R, ShareR, R, ShareRW, true},
        {RW, ShareR, R, ShareR, false},   // cannot shut out a writer that is already there
        {RW, ShareR, R, ShareRW, true},
        {W, ShareRW, W, ShareRW, true},   // writers that share writing coexist
        {R, 0, R, ShareRW, false},        // exclusive
        {R, ShareW, R, ShareRW, false},   // readers shut out
        {R, ShareW, W, ShareRW, true},
    };
    MakeFile("shared");
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.FirstAccess << "/" << c.FirstShare << " then "
                                        << c.SecondAccess << "/" << c.SecondShare);
        // All rows use the same file, so both handles must be closed before the next row or their
        // restrictions would distort it.
        const HANDLE first = Open("shared", c.FirstAccess, c.FirstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        const HANDLE second = Open("shared", c.SecondAccess, c.SecondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.SecondOpens);
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        else
            CloseHandle(second);
        CloseHandle(first);
    }
    // Closing the handle lifts its restrictions.
    const HANDLE again = Open("shared", W, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(FilesTest, SharingHoldsAcrossProcesses)
{
    MakeFile("shared");
    const HANDLE reader = Open("shared", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has no way to report through GoogleTest, so its exit status carries the answer: 0
    // only if the open failed with a sharing violation. It leaves through _exit, which runs no
    // destructors and flushes no copied output, so the parent's clean-up is not done twice.
    if (child == 0) {
        const HANDLE writer = Open("shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ::_exit(writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = -1;
    // The parent waits while the reader is still open; closing it sooner would lift the
    // restriction that the child is meant to run into.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process could open for writing";
    CloseHandle(reader);
}

// The sharing check must come before the file is emptied. If truncation were part of the opening
// itself, the contents would be gone by the time the conflict was noticed.
TEST_F(FilesTest, SharingConflictDoesNotTruncate)
{
    MakeFile("kept", "precious");
    const HANDLE reader = Open("kept", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("kept", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(Contents("kept"), "precious");
}

// The attributes are worked out from what POSIX has: a leading dot gives hidden, missing write
// permission gives read-only, and a regular file has the archive bit.
TEST_F(FilesTest, AttributesAreSynthetic)
{
    MakeFile("plain");
    MakeFile(".hidden");
    ASSERT_TRUE(CreateDirectoryW(Name("dir").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesW(Name("plain").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(Name(".hidden").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(Name("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(Name("dir/").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // The last element begins with a dot here too, but ".." is not a hidden name.
    EXPECT_EQ(GetFileAttributesW(Name("dir/..").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(Name("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(SetFileAttributesW(Name("plain").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(Name("plain").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    struct stat info;
    ASSERT_EQ(::stat(Folder.File("plain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);

    // Read-only means read-only for every user, the superuser too.
    EXPECT_EQ(Open("plain", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // On POSIX, deleting depends on the permissions of the folder and not on those of the file, so
    // the read-only refusal needs a check of its own.
    EXPECT_FALSE(DeleteFileW(Name("plain").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const HANDLE reader = Open("plain", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);

    // Setting FILE_ATTRIBUTE_NORMAL takes read-only away again, after which the same deletion
    // succeeds.
    ASSERT_TRUE(SetFileAttributesW(Name("plain").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(Name("plain").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileW(Name("plain").c_str()));
    EXPECT_FALSE(DeleteFileW(Name("dir").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetFileAttributesW(Name("missing").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, FindMatchesWildcardsInTheLastElement)
{
    for (const char* name : {"a.txt", "b.TXT", "abc", "ab.c.txt", ".hid"})
        MakeFile(name);
    ASSERT_TRUE(CreateDirectoryW(Name("sub").c_str(), nullptr));
    MakeFile("sub/inner.txt");

    using Names = std::set<std::string>;
    EXPECT_EQ(Find("*.txt"), (Names{"a.txt", "ab.c.txt"})); // case as the file system has it
    EXPECT_EQ(Find("?.txt"), (Names{"a.txt"}));
    EXPECT_EQ(Find("a*"), (Names{"a.txt", "abc", "ab.c.txt"}));
    // A final ".*" also matches a name with no dot at all, as on Windows.
    EXPECT_EQ(Find("abc.*"), (Names{"abc"}));
    // For the same reason "*.*" finds everything, including "sub" and the two dot entries.
    EXPECT_EQ(Find("*.*"), (Names{".", "..", "a.txt", "b.TXT", "abc", "ab.c.txt", ".hid", "sub"}));
    // The folder part selects where to look and is not part of the names returned.
    EXPECT_EQ(Find("sub/*.txt"), (Names{"inner.txt"}));
    EXPECT_EQ(Find("abc"), (Names{"abc"}));
    EXPECT_EQ(Find("sub"), (Names{"sub"}));
    EXPECT_EQ(Find("x*"), Names{});
    // A search without matches fails at its start with this code. ERROR_NO_MORE_FILES is kept for
    // the end of a search that found something.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Find("missing"), Names{});
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Find("missing/*"), Names{});
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Find("sub/"), Names{});
}

TEST_F(FilesTest, FindDataDescribesTheEntry)
{
    MakeFile("seven", "1234567");
    // The first element is the access time, left alone by UTIME_OMIT; the second sets the
    // modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder.File("seven").c_str(), times, 0), 0);
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(Name("sev?n").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WideString(data.cFileName), u"seven");
    EXPECT_EQ(data.nFileSizeLow, 7u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    const Int64 ticks = (Int64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts steps of 100 nanoseconds from 1601, which is 11644473600 seconds before
    // 1970, with ten million steps to the second. The expected value is thus 133444736000000000.
    EXPECT_EQ(ticks, (1700000000LL + 11644473600LL) * 10000000LL);
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // Once closed, the search handle must be refused by a second close and by a further step.
    EXPECT_FALSE(FindClose(search));
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The steps build on each other: "a" becomes "c", then "d" replaces "b", then "b" is written anew
// for the copying part. Changing one step changes what the later ones find.
TEST_F(FilesTest, MoveDeleteAndCopy)
{
    MakeFile("a", "first");
    MakeFile("b", "second");
    EXPECT_FALSE(MoveFileW(Name("a").c_str(), Name("b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileW(Name("a").c_str(), Name("c").c_str()));
    EXPECT_EQ(Contents("c"), "first");
    // Replacing an existing file is one step that leaves only the moved file.
    MakeFile("d", "third");
    EXPECT_FALSE(MoveFileExW(Name("d").c_str(), Name("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileExW(Name("d").c_str(), Name("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Contents("b"), "third");
    // The same call again fails, because the move before it left no "d" behind.
    EXPECT_FALSE(MoveFileExW(Name("d").c_str(), Name("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    MakeFile("b", "second");
    EXPECT_FALSE(DeleteFileW(Name("a").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // With true as the last argument an existing target is kept. Copying reports ERROR_FILE_EXISTS
    // for this, while moving reports ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileW(Name("c").c_str(), Name("b").c_str(), true));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Contents("b"), "second");
    ASSERT_TRUE(::chmod(Folder.File("c").c_str(), 0640) == 0);
    ASSERT_TRUE(CopyFileW(Name("c").c_str(), Name("b").c_str(), false));
    EXPECT_EQ(Contents("b"), "first");
    struct stat source, copy;
    ASSERT_EQ(::stat(Folder.File("c").c_str(), &source), 0);
    ASSERT_EQ(::stat(Folder.File("b").c_str(), &copy), 0);
    // The target existed before, yet it must take over the mode of its source.
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);

    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(CopyFileW(Name("b").c_str(), Name("b").c_str(), false));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Contents("b"), "first");
    EXPECT_FALSE(CopyFileW(Name("missing").c_str(), Name("d").c_str(), false));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFileW(Name("b").c_str()));
}

TEST_F(FilesTest, CreatesAndRemovesFolders)
{
    ASSERT_TRUE(CreateDirectoryW(Name("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(Name("d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(Name("x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    MakeFile("d/f");
    EXPECT_FALSE(RemoveDirectoryW(Name("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // Three failures are told apart: the name is a file, a file stands in the middle of the path,
    // or the name does not exist.
    EXPECT_FALSE(RemoveDirectoryW(Name("d/f").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryW(Name("d/f/g").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectoryW(Name("x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(DeleteFileW(Name("d/f").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(Name("d").c_str()));
    EXPECT_EQ(GetFileAttributesW(Name("d").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FullPathName, ResolvesWithoutTouchingTheFileSystem)
{
    // The names are resolved as text, so none of these folders has to exist. An element followed
    // by ".." drops out, ".." at the root stays at the root, and a closing slash is kept, whereas
    // a closing "/." goes away with its slash.
    const struct {
        const char16_t* Name;
        const char16_t* Full;
    } cases[] = {
        {u"/a/b/../c", u"/a/c"},  {u"/a/./b//c", u"/a/b/c"}, {u"/a/b/", u"/a/b/"},
        {u"/..", u"/"},           {u"/", u"/"},              {u"/a/b/.", u"/a/b"},
        {u"/a/../../b", u"/b"},
    };
    for (const auto& c : cases) {
        WideChar buffer[MAX_PATH];
        WideChar* part = nullptr;
        EXPECT_EQ(GetFullPathNameW(c.Name, MAX_PATH, buffer, &part), std::char_traits<char16_t>::length(c.Full));
        EXPECT_EQ(WideString(buffer), c.Full);
    }
}

TEST(FullPathName, RelativeNamesBeginAtTheCurrentFolderAndSmallBuffersGetTheSize)
{
    TTempFolder folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    WideChar buffer[MAX_PATH];
    WideChar* part = nullptr;
    // On success the length leaves out the terminator, and part points at the last element inside
    // buffer. The folder "x" need not exist.
    const DWORD length = GetFullPathNameW(u"x/../name.txt", MAX_PATH, buffer, &part);
    const WideString expected = folder.WidePath() + u"/name.txt";
    EXPECT_EQ(WideString(buffer), expected);
    EXPECT_EQ(length, expected.size());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(WideString(part), u"name.txt");

    // The "k" is a marker that shows whether the buffer was touched. When it is too small, the
    // result is the size needed with the terminator, one more than the length given on success,
    // and nothing is written.
    WideChar small[4] = {u'k', 0};
    EXPECT_EQ(GetFullPathNameW(u"name.txt", 4, small, &part), expected.size() + 1);
    EXPECT_EQ(WideString(small), u"k");
    EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, &part), 0u);
    ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(FilesTest, ShortPathNameIsTheNameAsGiven)
{
    MakeFile("A long name.text");
    const WideString name = Name("A long name.text");
    WideChar buffer[MAX_PATH];
    EXPECT_EQ(GetShortPathNameW(name.c_str(), buffer, MAX_PATH), name.size());
    EXPECT_EQ(WideString(buffer), name);
    WideChar small[4] = {u'k', 0};
    EXPECT_EQ(GetShortPathNameW(name.c_str(), small, 4), name.size() + 1);
    EXPECT_EQ(WideString(small), u"k");
    // Unlike GetFullPathNameW, this call does look at the file system and fails for a name that is
    // not there.
    EXPECT_EQ(GetShortPathNameW(Name("missing").c_str(), buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Turns seconds since 1970 into a FILETIME by moving the start to 1601, scaling to 100-nanosecond
// steps and splitting the 64 bits into two halves. For 0 seconds that is 116444736000000000 steps.
FILETIME FileTimeOf(time_t seconds)
{
    const Int64 ticks = (seconds + 11644473600LL) * 10000000LL;
    return FILETIME{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
}

TEST(FileTimes, DosDateTimeHasTwoSecondSteps)
{
    // 2021-03-04 05:06:07 UTC
    const FILETIME time = FileTimeOf(1614834367);
    Word date = 0, clock = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&time, &date, &clock));
    // The date packs years since 1980, month and day: 41, 3 and 4 give 21092.
    EXPECT_EQ(date, ((2021 - 1980) << 9) | (3 << 5) | 4);
    // Seconds are stored halved, so 7 becomes 3 and would read back as 6.
    EXPECT_EQ(clock, (5 << 11) | (6 << 5) | 3);

    // The year field starts at 1980, so an earlier time cannot be expressed and must be refused.
    const FILETIME tooEarly = FileTimeOf(0); // 1970
    EXPECT_FALSE(FileTimeToDosDateTime(&tooEarly, &date, &clock));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTimes, LocalTimeUsesTheOffsetInForceAtThatMoment)
{
    const auto ticks = [](const FILETIME& t) { return (Int64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const FILETIME winter = FileTimeOf(1610000000); // January
    const FILETIME summer = FileTimeOf(1625000000); // June
    FILETIME localWinter, localSummer;
    {
        // A POSIX zone rule, in which -1 means one hour ahead of UTC; summer time runs from the
        // last Sunday in March to the last in October. The C library takes up a changed TZ through
        // tzset, hence a call here and another after the scope ends.
        TScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
        ASSERT_TRUE(FileTimeToLocalFileTime(&winter, &localWinter));
        ASSERT_TRUE(FileTimeToLocalFileTime(&summer, &localSummer));
    }
    ::tzset();
    EXPECT_EQ(ticks(localWinter) - ticks(winter), 3600LL * 10000000LL);
    // Summer must come out two hours ahead whatever the date on which the test runs; using today's
    // offset for both times would fail one of the two checks.
    EXPECT_EQ(ticks(localSummer) - ticks(summer), 7200LL * 10000000LL);
}

} // namespace

namespace {

TEST(FileTimes, SetOnAnOpenFileAndReadBack)
{
    TTempFolder folder;
    std::ofstream(folder.File("t")) << "x";
    const WideString name = folder.WideFile("t");
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // This count is not a multiple of ten steps, so a time rounded to whole microseconds on the
    // way would not compare equal.
    const FILETIME written{0x12345670u, 0x01D00000u};
    // A null pointer leaves that time out: just the last write time is set here and read back
    // below.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    FILETIME back;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &back));
    EXPECT_EQ(back.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(back.dwHighDateTime, written.dwHighDateTime);
    CloseHandle(file);
    EXPECT_FALSE(SetFileTime(INVALID_HANDLE_VALUE, nullptr, nullptr, &written));
}

} // namespace

namespace {

TEST(CopyFileBlock, CopiesInBlocksAndReportsTheEnd)
{
    TTempFolder folder;
    // The change of letter after 1000 bytes makes a block copied from the wrong place visible in
    // the final comparison.
    std::ofstream(folder.File("from")) << std::string(1000, 'a') << std::string(500, 'b');
    // Creates the empty target, which OPEN_EXISTING below requires.
    std::ofstream(folder.File("to"));
    const HANDLE from = CreateFileW(folder.WideFile("from").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, 0);
    const HANDLE to = CreateFileW(folder.WideFile("to").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    DWORD copied = 0;
    // Each call goes on where the one before stopped, in both files, so 1500 bytes arrive as 1000,
    // then 500. The end is not an error: the third call succeeds with 0 copied, and that is the
    // sign for a copying loop to stop.
    ASSERT_TRUE(CopyFileBlock(from, to, 1000, &copied));
    EXPECT_EQ(copied, 1000u);
    ASSERT_TRUE(CopyFileBlock(from, to, 1000, &copied));
    EXPECT_EQ(copied, 500u);
    ASSERT_TRUE(CopyFileBlock(from, to, 1000, &copied));
    EXPECT_EQ(copied, 0u);
    CloseHandle(from);
    CloseHandle(to);
    std::ifstream in(folder.File("to"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(1000, 'a') + std::string(500, 'b'));
    EXPECT_FALSE(CopyFileBlock(INVALID_HANDLE_VALUE, to, 10, &copied));
}

} // namespace
