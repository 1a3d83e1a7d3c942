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
#include "DateUtils.h"
#include "IntegerText.h"
#include "JetEngine.h"
#include "NewOrvZel.h"
#include "OrvCoreContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDB.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVUtils.h"
#include "Resources.h"
#include "UnicodeText.h"
#include "VersionResource.h"
#include "WinUser.h"
#include "ZelConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs: the figures are about the code, not the machine's
// other work.
double Best(const std::function<void()>& Run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Run();
        best = std::min(best, Since(start));
    }
    return best;
}

// The program must say which version of the database it writes.
void GiveProgramVersion()
{
    // The resource table keeps a view of the bytes, so they live as long as the program.
    static const std::vector<Byte> Block = [] {
        TVersionResource resource;
        resource.FileVersion[0] = 1;
        resource.FileVersion[1] = 6;
        return BuildVersionResource(resource);
    }();
    RegisterResource(HInstance, RT_VERSION, Word(1), Block);
}

const char16_t* const LastNames[] = {u"Smith", u"Jones", u"Brown", u"Miller", u"Davis", u"Garcia", u"Wilson",
                                     u"Moore", u"Taylor", u"Clark", u"O'Neil", u"Young", u"King", u"Scott"};
const char16_t* const FirstNames[] = {u"Ann", u"Bob", u"Cy", u"Di", u"Ed", u"Fay", u"Gus", u"Hal", u"Ivy"};
const char16_t* const Cities[] = {u"Springfield", u"Shelbyville", u"Ogdenville", u"Dublin", u"Paris",
                                  u"Salem", u"Franklin", u"Clinton", u"Madison", u"Georgetown"};

void Seed(TOrvZelConnection& Connection, int Contacts)
{
    for (const char16_t* sql : {
             u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (0, 'None')",
             u"INSERT INTO FamilyLevel (FamilyLevelID, Description) VALUES (0, 'None')",
             u"INSERT INTO FamilySide (FamilySideID, Description) VALUES (0, 'None')",
             u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (0, 'None')",
             u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (0, 'None')",
             u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (60, 'PARTNER-Financial')",
             u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (80, 'PARTNER-Pray')",
             u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
             u"VALUES (0, 'None', 'None', 'None', 'None', 'None')",
         })
        Connection.Execute(sql);
    UpdateNewCountryTableWithDefaults(Connection.CountryTable());

    Connection.BeginTrans();
    TOrvCoreContactTable contacts(nullptr);
    contacts.SetConnection(&Connection);
    contacts.Open();
    auto text = [&](const char16_t* Field, const WideString& Value) { SetAsWideString(contacts.FieldByName(Field), Value); };
    for (int n = 1; n <= Contacts; ++n) {
        contacts.Append();
        contacts.IDField()->SetAsInteger(n);
        const WideString first = FirstNames[n % std::size(FirstNames)];
        const WideString last = WideString(LastNames[n % std::size(LastNames)]) + IntToStr(n % 997);
        text(u"FirstName", first);
        text(u"LastName", last);
        text(u"FileAs", last + u", " + first);
        text(u"MailingCity", Cities[(n / 3) % std::size(Cities)]);
        for (const char16_t* country : {u"HomeCountryID", u"BusinessCountryID", u"OtherCountryID"})
            contacts.FieldByName(country)->SetAsInteger(840);
        contacts.FieldByName(u"ZelPhaseID")->SetAsInteger(n % 5 == 0 ? 60 : (n % 7 == 0 ? 80 : 0));
        if (n % 3 != 0)
            contacts.FieldByName(u"LastGiftDate")->SetAsDateTime(EncodeDate(2020, 1, 1) + n % 1500);
        contacts.Post();
    }
    contacts.Close();
    Connection.CommitTrans();

    Connection.SetBulkGiftLoad(true);
    Connection.BeginTrans();
    TOrvCoreGiftTable gifts(nullptr);
    gifts.SetConnection(&Connection);
    gifts.Open();
    for (int n = 1; n <= Contacts * 10; ++n) {
        gifts.Append();
        gifts.IDField()->SetAsInteger(n);
        gifts.SetQContactID(1 + n % Contacts);
        gifts.SetQGiftDate(static_cast<TOrvDate>(EncodeDate(2019, 1, 1)) + n % 1800);
        gifts.SetQAmount(Currency::FromDouble(10 + n % 90));
        gifts.Post();
    }
    gifts.Close();
    Connection.CommitTrans();
    Connection.SetBulkGiftLoad(false);
}

// The rows of the SELECT, stepped through on the engine with every column
// read.
int EngineCount(TOrvZelConnection& Connection, const WideString& SQL)
{
    TJetStatement statement(*Connection.CheckEngine(), SQL);
    int rows = 0;
    while (statement.Step()) {
        for (int column = 0; column < statement.ColumnCount(); ++column)
            statement.Value(column);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    GiveProgramVersion();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("group_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    auto start = std::chrono::steady_clock::now();
    CreateOrvZelSchema(file, DefaultZelDatabasePassword());
    TOrvZelConnection connection(nullptr);
    connection.SetMdbFileName(file);
    connection.Open();
    connection.SetDefaultCountryID(840);
    connection.SetMailingFromCountryID(840);
    Seed(connection, contacts);
    std::printf("built %d contacts and %d gifts through the tables in %.1f s\n", contacts, contacts * 10, Since(start));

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
