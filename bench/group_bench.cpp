// group_bench [contacts]: the current group of contacts on a database of
// 50,000 contacts and 500,000 gifts (ten per contact), against the same
// queries run as single statements on the database engine.
//
// Builds the database through the tables (contacts appended through the
// contact table's core, gifts through the gift table with the bulk-load
// switch, each in one transaction), then times, in one run:
//   count    CountContactsIDs for five typical lookups, each against the
//            same SELECT stepped through on the engine;
//   group    the current group set to each lookup from everyone (and to
//            everyone), against the same SELECTs of whole rows on the engine.
// Prints the seconds of each and its ratio to the engine's (aim: within 2x).
#include "BenchPartnerDatabase.h"
#include "NewOrvZel.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVUtils.h"
#include "UnicodeText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    // The tables need the toolkit, not a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("group_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, contacts);

    TOrvFilteredContactTable group(nullptr);
    group.SetConnection(&connection);
    group.Open();

    struct TLookupCase {
        const char* Name;
        const char16_t* Field; // empty for a custom condition
        int CompareOp;
        const char16_t* Value;
    };
    const TLookupCase lookups[] = {
        {"last name begins with", u"LastName", fcBeginsWith, u"Smith1"},
        {"city is exactly", u"MailingCity", fcIsExactly, u"Springfield"},
        {"phase is at least", u"ZelPhaseID", fcIsAtLeast, u"60"},
        {"last gift before", u"LastGiftDate", fcIsLessThan, u"6/1/2021"},
        {"gave in 2023 (custom)", u"", 0,
         u"Contact.ContactID IN (SELECT ContactID FROM Gift WHERE GiftDate >= #1/1/2023# AND GiftDate < #7/1/2023#)"},
    };
    std::printf("%-24s %8s %10s %10s %7s %10s %10s %7s\n", "lookup", "rows", "count s", "engine s", "ratio",
                "group s", "engine s", "ratio");
    for (const TLookupCase& lookup : lookups) {
        WideString where = lookup.Value;
        WideString order = u"FileAs";
        if (*lookup.Field) {
            GetFilterSQL(&group, group.FieldByName(lookup.Field), lookup.CompareOp, where, lookup.Value);
            order = WideString(lookup.Field) == u"LastName" ? u"FileAs" : WideString(lookup.Field) + u", FileAs";
        }
        const WideString sql = GetSQLForContact(u"ContactID", where, order);
        std::vector<Integer> ids;
        int rows = 0;
        const double count = Best([&] { rows = CountContactsIDs(&connection, where, order, ids); });
        const double engine = Best([&] { EngineCount(connection, sql); });
        const double open = Best([&] {
            group.UnFilterContact();
            if (*lookup.Field)
                group.FilterContactsWith(u"Bench", lookup.Field, foReplace, lookup.CompareOp, lookup.Value);
            else
                group.CustomFilterContacts(u"Bench", where, order, foReplace);
        });
        // The group shows whole rows: its reference reads them, after the
        // everyone it starts from.
        const double rowsOfGroup = Best([&] { EngineCount(connection, GetSQLForContact(u"*", where, order)); });
        const double everyone = Best([&] { EngineCount(connection, GetSQLForContact(u"*", {}, u"FileAs")); });
        std::printf("%-24s %8d %10.4f %10.4f %7.2f %10.4f %10.4f %7.2f\n", lookup.Name, rows, count, engine,
                    count / engine, open, rowsOfGroup + everyone, open / (rowsOfGroup + everyone));
    }
    const double everyone = Best([&] { group.UnFilterContact(); });
    const double engine = Best([&] { EngineCount(connection, GetSQLForContact(u"*", {}, u"FileAs")); });
    std::printf("%-24s %8d %10s %10s %7s %10.4f %10.4f %7.2f\n", "everyone", group.GetRecordCount(), "", "", "",
                everyone, engine, everyone / engine);
    group.Close();
    connection.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
