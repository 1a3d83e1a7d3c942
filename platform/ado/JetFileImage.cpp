/*
 * Copies a database file's raw bytes out and back. Saving holds a read transaction on the engine's
 * own connection, reads the file from disk directly and writes the bytes to a new file; restoring
 * builds the copy under a temporary name beside the target and renames it over. Both go through
 * ReadAll and WriteNew, which handle a file as one string in memory.
 */
#include "JetFileImage.h"

#include "AdoErrors.h"
#include "JetEngine.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        throw EOleException(u"Could not find file '" + Utf8ToUtf16(Path) + u"'.");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes Bytes to a file that must not exist yet, mode 0600, synced.
void WriteNew(const std::string& Path, const std::string& Bytes)
{
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw EOleException(u"Database already exists.");
        throw EOleException(u"Could not create '" + Utf8ToUtf16(Path) + u"'.");
    }
    std::size_t done = 0;
    bool ok = true;
    // write may take only part of the bytes, so the loop goes on from done; an interrupted call
    // (EINTR) is repeated.
    while (ok && done < Bytes.size()) {
        const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, or the loop could spin without progress.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(Path.c_str());
        throw EOleException(u"Could not write '" + Utf8ToUtf16(Path) + u"'; the disk may be full.");
    }
}

} // namespace

void SaveJetFileImage(TJetEngine& Engine, const WideString& DestFileName)
{
    sqlite3* db = Engine.Handle();
    if (!sqlite3_get_autocommit(db))
        throw EOleException(u"Could not copy the database while a transaction is open.");
    const char* file = sqlite3_db_filename(db, "main");
    // A read inside an open transaction keeps the shared lock until the end:
    // no writer, of this or any other process, can change the file meanwhile.
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        Engine.RaiseError(sqlite3_extended_errcode(db));
    }
    try {
        WriteNew(Utf16ToUtf8(DestFileName), ReadAll(file));
    } catch (...) {
        // Ends the read transaction on failure as well; otherwise the connection would keep its
        // shared lock.
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
}

void RestoreJetFileImage(const WideString& ImageFileName, const WideString& FileName)
{
    // Read first, so a missing image raises before the target or its journal is touched.
    const std::string image = ReadAll(Utf16ToUtf8(ImageFileName));
    const std::string target = Utf16ToUtf8(FileName);
    // Beside the target, so the rename stays within one file system and replaces the target in one
    // step.
    std::string building = target + ".restore-XXXXXX";
    // mkstemp only picks a free name here; its empty file is removed again because WriteNew
    // insists on creating the file itself.
    const int fd = ::mkstemp(building.data());
    if (fd < 0)
        throw EOleException(u"Could not create the restored copy of '" + FileName + u"'.");
    ::close(fd);
    ::unlink(building.c_str());
    WriteNew(building, image);
    std::error_code ec;
    std::filesystem::remove(target + "-journal", ec);
    std::filesystem::rename(building, target, ec);
    if (ec) {
        std::filesystem::remove(building, ec);
        throw EOleException(u"Could not put the backup back as '" + FileName + u"'.");
    }
    if (ReadAll(target) != image)
        throw EOleException(u"The restored file '" + FileName + u"' differs from its backup '" + ImageFileName + u"'.");
}

bool SameFileBytes(const WideString& A, const WideString& B)
{
    return ReadAll(Utf16ToUtf8(A)) == ReadAll(Utf16ToUtf8(B));
}
