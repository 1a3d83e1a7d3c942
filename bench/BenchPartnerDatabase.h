// The partner database the database benchmarks run on: contacts with names,
// cities, phases and last-gift dates, and ten gifts per contact, written
// through the tables; and the timing and engine helpers they share.
#pragma once

#include "DateUtils.h"
#include "IntegerText.h"
#include "JetEngine.h"
#include "NewOrvZel.h"
#include "OrvCoreContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDB.h"
#include "OrvGiftTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvKivCountryUpdate.h"
#include "Resources.h"
#include "UnicodeText.h"
#include "VersionResource.h"
#include "WinUser.h"
#include "ZelConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace bench {

inline double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three runs: the figures are about the code, not the machine's
// other work.
inline double Best(const std::function<void()>& Run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Run();
        best = std::min(best, Since(start));
    }
    return best;
}

// The process's resident memory now, in megabytes (from /proc/self/status).
inline double ResidentMegabytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kilobytes = std::atof(line + 6);
    std::fclose(status);
    return kilobytes / 1024;
}

// A fresh folder for one run of the named benchmark, in the temporary folder.
inline std::filesystem::path RunFolder(const std::string& Benchmark)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (Benchmark + "." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

inline double FileMegabytes(const WideString& File)
{
    return static_cast<double>(std::filesystem::file_size(Utf16ToUtf8(File))) / (1024 * 1024);
}

// The program must say which version of the database it writes.
inline void GiveProgramVersion()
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

inline const char16_t* const LastNames[] = {u"Smith", u"Jones", u"Brown", u"Miller", u"Davis", u"Garcia", u"Wilson",
                                     u"Moore", u"Taylor", u"Clark", u"O'Neil", u"Young", u"King", u"Scott"};
inline const char16_t* const FirstNames[] = {u"Ann", u"Bob", u"Cy", u"Di", u"Ed", u"Fay", u"Gus", u"Hal", u"Ivy"};
inline const char16_t* const Cities[] = {u"Springfield", u"Shelbyville", u"Ogdenville", u"Dublin", u"Paris",
                                  u"Salem", u"Franklin", u"Clinton", u"Madison", u"Georgetown"};

inline void Seed(TOrvZelConnection& Connection, int Contacts)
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

// Creates the database File and fills it through Connection, which stays
// open on it; prints how long that took. When the environment names a
// finished database of the same size in ORV_BENCH_DATABASE, File is a copy of
// it, so that several benchmarks and runs measure one database; a database
// built here is kept there for them.
inline void BuildDatabase(TOrvZelConnection& Connection, const WideString& File, int Contacts)
{
    const char* kept = std::getenv("ORV_BENCH_DATABASE");
    const std::string keptFile = kept && *kept ? std::string(kept) + "." + std::to_string(Contacts) : std::string();
    if (!keptFile.empty() && std::filesystem::exists(keptFile)) {
        std::filesystem::copy_file(keptFile, Utf16ToUtf8(File), std::filesystem::copy_options::overwrite_existing);
        Connection.SetMdbFileName(File);
        Connection.Open();
        std::printf("copied %d contacts and %d gifts from %s\n", Contacts, Contacts * 10, keptFile.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    CreateOrvZelSchema(File, DefaultZelDatabasePassword());
    Connection.SetMdbFileName(File);
    Connection.Open();
    Connection.SetDefaultCountryID(840);
    Connection.SetMailingFromCountryID(840);
    Seed(Connection, Contacts);
    std::printf("built %d contacts and %d gifts through the tables in %.1f s\n", Contacts, Contacts * 10,
                Since(start));
    if (!keptFile.empty()) {
        // Written under a name of its own and renamed whole, so that a
        // benchmark started meanwhile never copies half a database, and two
        // that both built one do not trip over each other.
        const std::string building = keptFile + ".building-" + std::to_string(getpid());
        std::filesystem::copy_file(Utf16ToUtf8(File), building, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(building, keptFile);
    }
}

// Marks the open database as already brought up to this program: its opening
// by the data module runs none of the one-time repairs (the relation repair
// of databases last refreshed by the 1.6.0.0 release, whose version these
// benchmarks carry, among them), which are not what the benchmarks measure.
inline void SkipOneTimeRepairs(TOrvZelConnection& Connection)
{
    Connection.SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
    Connection.PropLink()->SetStrPropByName(WideString(RelationRepairDoneName), u"1", false, u"");
}

// A closed database of Contacts contacts in a fresh folder of the named
// benchmark, ready for the data module to open without its one-time
// repairs, the registry kept in that folder (not the user's); Fill adds what
// the benchmark needs. Returns the file, Folder the folder to remove at the end.
inline WideString PrepareClosedDatabase(const std::string& Benchmark, int Contacts, std::filesystem::path& Folder,
                                        const std::function<void(TOrvZelConnection&)>& Fill = {})
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    Folder = RunFolder(Benchmark);
    std::filesystem::create_directories(Folder / "registry");
    setenv("ORV_REGISTRY_DIR", (Folder / "registry").c_str(), 1);
    const WideString file = Utf8ToUtf16((Folder / "Bench.zel").string());
    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, Contacts);
    if (Fill)
        Fill(connection);
    SkipOneTimeRepairs(connection);
    connection.Close();
    return file;
}

// The rows of the SELECT, stepped through on the engine with every column
// read.
inline int EngineCount(TADOConnection& Connection, const WideString& SQL)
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

// The keys of every contact, in the engine's order.
inline std::vector<Integer> EngineContactIDs(TADOConnection& Connection)
{
    std::vector<Integer> contacts;
    TJetStatement ids(*Connection.CheckEngine(), u"SELECT ContactID FROM Contact");
    while (ids.Step())
        contacts.push_back(ids.Value(0).AsInteger());
    return contacts;
}

// File opened straight on the engine: the reference the suite's code is
// measured against.
inline void OpenOnEngine(TADOConnection& Raw, const WideString& File)
{
    Raw.SetConnectionString(MakeMDBConnectString(File, DefaultZelDatabasePassword(), false));
    Raw.Open();
}

// Reads on the engine every table the data module opens, in its order (the
// contacts twice: all of them and the current group).
inline void EngineReadModuleTables(TADOConnection& Raw)
{
    static const char16_t* const Tables[] = {
        u"Contact", u"Contact", u"Gift", u"Task", u"History", u"Picture", u"TimeFrame", u"MergeFavorite",
        u"LookupFavorite", u"FamilyLevel", u"FamilySide", u"TaskType", u"TaskReason", u"HistoryResult",
        u"HistoryType", u"ZelPhase", u"LikelyToGive", u"Country", u"Appeal", u"LoginProfile", u"Organization",
        u"DonorAccount", u"LoginProfileDesignation", u"Designation", u"Region", u"RegionLocation",
    };
    for (const char16_t* table : Tables)
        EngineCount(Raw, u"SELECT * FROM " + WideString(table));
}

} // namespace bench
