// maintenance_bench [contacts]: the duplicate check of database maintenance
// on 50,000 contacts, against one raw SQL self-join of table Contact on the
// same name keys (the first five letters of the family name, and the first
// five of the given name found in the other's given or spouse name).
//
// Builds the database through the tables (see BenchPartnerDatabase.h), then
// gives the contacts family names that mostly differ in their first letters
// and makes every fortieth contact a copy of the one before, so about one
// contact in twenty has a duplicate, as in a real database. The check runs
// twice: with every "Confirm Match..." answered Yes (the search alone: the
// pairs are listed), then with every other one answered No (each refusal is
// written to both contacts through the contact table). Prints the seconds
// of each and the ratio to the join (aim: within 3x).
#include "BenchPartnerDatabase.h"
#include "DatabaseMaintenance.h"
#include "FindContact.h"
#include "Forms.h"
#include "OrvQVVerUtils.h"
#include "ZelData.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace bench;

namespace {

// The pairs the raw self-join finds, stepped through on the engine's own handle.
int RawSelfJoin(TOrvZelConnection& Connection)
{
    static const char* const Sql =
        "WITH k AS MATERIALIZED (SELECT ContactID AS id, lower(substr(trim(LastName), 1, 5)) AS lk, "
        "lower(substr(trim(FirstName), 1, 5)) AS fk, lower(FirstName) AS f, lower(Spouse) AS s FROM Contact "
        "WHERE trim(LastName) <> '') "
        "SELECT a.id, b.id FROM k a JOIN k b ON b.lk = a.lk AND b.id <> a.id "
        "AND (a.fk = '' OR instr(b.f, a.fk) > 0 OR instr(b.s, a.fk) > 0)";
    sqlite3* db = Connection.CheckEngine()->Handle();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, Sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "maintenance_bench: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    int pairs = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sqlite3_column_int(statement, 0);
        sqlite3_column_int(statement, 1);
        ++pairs;
    }
    sqlite3_finalize(statement);
    return pairs;
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    std::filesystem::path folder;
    const WideString file =
        PrepareClosedDatabase("maintenance_bench", contacts, folder, [](TOrvZelConnection& Connection) {
            Connection.Execute(u"UPDATE Contact SET LastName = Trim(Str(ContactID MOD 997)) + LastName, Spouse = ''");
            Connection.Execute(u"UPDATE Contact SET FirstName = (SELECT p.FirstName FROM Contact p WHERE "
                               u"p.ContactID = Contact.ContactID - 1), LastName = (SELECT p.LastName FROM Contact p "
                               u"WHERE p.ContactID = Contact.ContactID - 1) WHERE ContactID MOD 40 = 0");
        });

    ZelData = new TZelData(nullptr);
    if (!ZelData->ZelConnection->Connected()) {
        ZelData->ZelConnection->SetMdbFileName(file);
        ZelData->ZelConnection->Open();
    }
    int pairs = 0;
    const double engine = Best([&] { pairs = RawSelfJoin(*ZelData->ZelConnection); });
    std::printf("%-44s %8s %10s %10s %7s\n", "", "found", "check s", "join s", "ratio");

    // First every offer is taken (nothing is written), then every other one
    // is refused, which writes the refusal to both contacts. One run each:
    // the refusals change what a later run offers.
    for (const bool refuse : {false, true}) {
        int offers = 0;
        SetConfirmMatchDialog([&offers, refuse](const WideString&,
                                                const std::vector<TFindContactCandidate>& Candidates, Integer& ID) {
            ID = Candidates.front().ContactID;
            return ++offers % 2 == 1 || !refuse ? mrYes : mrNo;
        });
        TMaintenanceLines lines;
        const auto start = std::chrono::steady_clock::now();
        CheckDuplicateContacts(ZelData, lines);
        const double mine = Since(start);
        std::printf("duplicate check, %d contacts, %-14s %8zu %10.3f %10.3f %7.2f\n", contacts,
                    refuse ? "half refused" : "all taken", lines.size(), mine, engine, mine / engine);
        std::printf("  (%d offers in \"Confirm Match...\"; the join found %d ordered pairs)\n", offers, pairs);
    }

    delete ZelData;
    ZelData = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
