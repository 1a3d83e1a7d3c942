/*
 * Times bulk writing and reading of table Raw through SQLite's C interface alone. RawInsert and
 * RawRead each open a connection of their own with OpenDb, run one prepared statement over the
 * rows, and close the connection once the time is taken. Check turns failing result codes into
 * exceptions. The table must already exist, since neither function creates it.
 */
#include "RawReference.h"

#include "Currency.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Accepts SQLITE_ROW and SQLITE_DONE besides SQLITE_OK, so the same check serves sqlite3_step,
// which reports success with those two codes.
void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The collation the files' text columns name, as plain as possible.
int Collate(void*, int na, const void* a, int nb, const void* b)
{
    // Only the common length is compared, with ASCII case folded; if that part is equal, the
    // shorter text sorts first: "ab" against "ABC" compares 2 bytes as equal and returns 2 - 3 =
    // -1.
    const int n = na < nb ? na : nb;
    const int c = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b), n);
    return c != 0 ? c : na - nb;
}

// A text column as the UTF-16 string a caller of the data set gets, the
// plain ASCII texts widened byte by byte.
WideString WideText(sqlite3_stmt* stmt, int column)
{
    // The text is fetched before its length, so that sqlite3_column_bytes reports the size of this
    // UTF-8 form. A NULL column gives a null pointer and length 0, hence an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return WideString(text.begin(), text.end());
    return Utf8ToUtf16(text);
}

sqlite3* OpenDb(const std::string& file)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    // Collations belong to a connection, not to the file, so each one opened must register JETTEXT
    // anew.
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, Collate);
    return db;
}

} // namespace

double RawInsert(const std::string& FileName, int Rows)
{
    sqlite3* db = OpenDb(FileName);
    // Opening the file is not timed, but the COMMIT at the end is.
    const auto start = std::chrono::steady_clock::now();
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO Raw (ContactID, LastEdit, FirstName, LastName, City, Email, Phone, CreatedDate, "
                             "Pledge, Total, Deceased, NeverAsk) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &stmt, nullptr),
          db);
    char text[64];
    for (int i = 0; i < Rows; ++i) {
        sqlite3_bind_int(stmt, 1, i + 1);
        sqlite3_bind_double(stmt, 2, 39000.5 + i % 1000);
        std::snprintf(text, sizeof text, "First%d", i % 500);
        // SQLITE_TRANSIENT makes SQLite copy the text at once; the buffer is overwritten for the
        // next column before the statement runs.
        sqlite3_bind_text(stmt, 3, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "Last%d", i);
        sqlite3_bind_text(stmt, 4, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "City%d", i % 97);
        sqlite3_bind_text(stmt, 5, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "person%d@example.org", i);
        sqlite3_bind_text(stmt, 6, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "555-%04d", i % 10000);
        sqlite3_bind_text(stmt, 7, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 8, 38000 + i % 3000);
        sqlite3_bind_double(stmt, 9, (i % 100) * 1.25);
        sqlite3_bind_double(stmt, 10, (i % 1000) * 10.5);
        sqlite3_bind_int(stmt, 11, -(i % 2));
        sqlite3_bind_int(stmt, 12, 0);
        Check(sqlite3_step(stmt), db);
        // A stepped statement must be reset before it takes the next row's bindings.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double seconds = Since(start);
    sqlite3_close(db);
    return seconds;
}

double RawRead(const std::string& FileName, double& Checksum)
{
    sqlite3* db = OpenDb(FileName);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    // The fixed column numbers below, counted from 0, need the table's columns to be in the order
    // RawInsert lists them.
    Check(sqlite3_prepare_v2(db, "SELECT * FROM Raw", -1, &stmt, nullptr), db);
    Checksum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Checksum += sqlite3_column_int(stmt, 0) + sqlite3_column_double(stmt, 1);
        for (int c = 2; c <= 6; ++c)
            Checksum += static_cast<double>(WideText(stmt, c).size());
        Checksum += sqlite3_column_double(stmt, 7) + Currency::FromDouble(sqlite3_column_double(stmt, 8)).ToDouble() +
                    Currency::FromDouble(sqlite3_column_double(stmt, 9)).ToDouble();
        Checksum += (sqlite3_column_int(stmt, 10) != 0 ? -1 : 0) + (sqlite3_column_int(stmt, 11) != 0 ? -1 : 0);
    }
    sqlite3_finalize(stmt);
    const double seconds = Since(start);
    sqlite3_close(db);
    return seconds;
}
