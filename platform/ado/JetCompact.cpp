/*
 * Makes compacted copies and backups of Jet files with SQLite's own means. Both compactions open
 * the source exclusively, have VACUUM INTO write a fresh file and then give that file its
 * password; they differ in whether the copy stays where it is or is renamed over the original. The
 * backup copies pages as they are, password included.
 */
#include "JetCompact.h"

#include "AdoConnectionString.h"
#include "JetEngine.h"
#include "JetPassword.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// VACUUM INTO an existing empty file (or a new one), then set the copy's password.
void VacuumInto(TJetEngine& source, const std::string& target, const WideString& password)
{
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves the statement null, and stepping a null statement does not return
    // SQLITE_DONE, so the one check after the step covers this too.
    sqlite3_prepare_v2(source.Handle(), "VACUUM INTO ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, target.data(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        source.RaiseError(sqlite3_extended_errcode(source.Handle()));
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close_v2(copy);
        throw EOleException(u"Could not use '" + Utf8ToUtf16(target) + u"'; file already in use.");
    }
    // The vacuumed copy carries over the source's digest, so without this update it would still
    // ask for the old password. The DELETE journal mode keeps the database in a single file.
    const std::string sql = "UPDATE MSysOrvSettings SET Value = '" + JetPasswordDigest(password) +
                            "' WHERE Name = 'PasswordDigest'; PRAGMA journal_mode=DELETE;";
    const int update = sqlite3_exec(copy, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(copy);
    // The copy holds the user's data: only the user may read it, whatever
    // mode the engine made it with.
    ::chmod(target.c_str(), 0600);
    if (update != SQLITE_OK)
        throw EOleException(u"Could not update the compacted database.");
}

} // namespace

void JetCompactDatabase(const WideString& SourceConnectionString, const WideString& DestConnectionString)
{
    const TJetConnectionSettings source = ParseJetConnectionString(SourceConnectionString);
    const TJetConnectionSettings dest = ParseJetConnectionString(DestConnectionString);
    const std::string target = Utf16ToUtf8(dest.DataSource);
    std::error_code ec;
    if (std::filesystem::exists(target, ec))
        throw EOleException(u"Database already exists.");
    auto engine = TJetEngine::Open(source.DataSource, source.Password, true);
    // The destination did not exist when checked above, so what the handler removes is this call's
    // unfinished copy.
    try {
        VacuumInto(*engine, target, dest.Password);
    } catch (...) {
        std::filesystem::remove(target, ec);
        throw;
    }
}

void CompactJetFile(const WideString& FileName, const WideString& Password)
{
    const std::string file = Utf16ToUtf8(FileName);
    const std::filesystem::path path(file);
    // A bare file name has no parent path, so "." stands in: a.zel gives ./.compact-XXXXXX and
    // data/a.zel gives data/.compact-XXXXXX. mkstemp writes the final name into this string and
    // creates the file empty, which VACUUM INTO accepts.
    std::string pattern = (path.parent_path().empty() ? std::string(".") : path.parent_path().string()) + "/.compact-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw EOleException(u"Could not create the compacted copy of '" + FileName + u"'.");
    ::close(fd);
    std::error_code ec;
    try {
        {
            // The inner block closes the engine before the rename, so that no handle is still open
            // on the file being replaced.
            auto engine = TJetEngine::Open(FileName, Password, true);
            VacuumInto(*engine, pattern, Password);
        }
        std::filesystem::rename(pattern, file, ec);
        if (ec)
            throw EOleException(u"Could not replace '" + FileName + u"' with its compacted copy.");
    } catch (...) {
        std::filesystem::remove(pattern, ec);
        throw;
    }
}

void BackupJetFile(const WideString& SourceFileName, const WideString& DestFileName)
{
    sqlite3* source = nullptr;
    sqlite3* dest = nullptr;
    // Can be called at any point, because closing a null handle does nothing.
    auto cleanup = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(dest);
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Utf16ToUtf8(SourceFileName), ec))
        throw EOleException(u"Could not find file '" + SourceFileName + u"'.");
    // The source is opened first; if that fails, the destination is neither created nor touched.
    if (sqlite3_open_v2(Utf16ToUtf8(SourceFileName).c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(Utf16ToUtf8(DestFileName).c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        cleanup();
        throw EOleException(u"Could not use '" + DestFileName + u"'; file already in use.");
    }
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    // A step of -1 copies all remaining pages in one call.
    int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(dest, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    // The text belongs to the connection, so it is copied before cleanup closes it.
    const std::string message = sqlite3_errmsg(dest);
    cleanup();
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw EOleException(Utf8ToUtf16(message));
}
