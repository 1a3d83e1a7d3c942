// orvzelsync_bench [contacts]: what synchronising two partner databases
// costs against reading them.
//
// Builds a partner database (50,000 contacts and ten gifts each by default),
// copies it into a local and a remote file and runs the "OrvZel Databases"
// synchronizer once to record the pair. Then 1% of the contacts and of the
// gifts change on each side (different rows on the two sides, a few new
// contacts among them), and one run brings the two in step again, end to
// end: opening both files, every table scanned on both sides, the actions
// carried out, foreign keys checked, both committed, the state files
// written. The reference, measured in the same run: every table of both
// files read whole with the engine's own statements. A second figure is the
// run with nothing changed.
#include "BenchPartnerDatabase.h"
#include "OrvZelSync.h"

#include <unistd.h>

using namespace bench;

namespace {

// 1% of the contacts and of the gifts of one side change; First picks which
// (the two sides change different rows), NewFrom the keys of new contacts.
void ChangeOnePercent(const WideString& File, int Contacts, int First, int NewFrom)
{
    TADOConnection raw(nullptr);
    OpenOnEngine(raw, File);
    raw.BeginTrans();
    const int changedContacts = Contacts / 100, changedGifts = Contacts * 10 / 100;
    for (int i = 0; i < changedContacts; ++i)
        raw.Execute(u"UPDATE Contact SET FirstName = 'Changed', LastEdit = #6/1/2024# WHERE ContactID = " +
                    IntToStr(First + i * 97 % Contacts));
    for (int i = 0; i < changedGifts; ++i)
        raw.Execute(u"UPDATE Gift SET Amount = Amount + 1, LastEdit = #6/1/2024# WHERE GiftID = " +
                    IntToStr(1 + (First + i * 89) % (Contacts * 10)));
    for (int i = 0; i < changedContacts / 10; ++i)
        raw.Execute(u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, LastName, "
                    u"FileAs, LastEdit) VALUES (" + IntToStr(NewFrom + i) + u", 840, 840, 840, 'New" + IntToStr(NewFrom + i) +
                    u"', 'New', #6/1/2024#)");
    raw.CommitTrans();
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvzelsync_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "config");
    // The state files go to the application-data folder: not the user's.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "config").c_str(), 1);
    setenv("ORV_REGISTRY_DIR", (folder / "config").c_str(), 1);
    const WideString built = Utf8ToUtf16((folder / "Built.zel").string());
    const WideString local = Utf8ToUtf16((folder / "Local.zel").string());
    const WideString remote = Utf8ToUtf16((folder / "Remote.zel").string());
    {
        TOrvZelConnection connection(nullptr);
        BuildDatabase(connection, built, contacts);
        connection.Close();
    }
    std::filesystem::copy_file(Utf16ToUtf8(built), Utf16ToUtf8(local));
    std::filesystem::copy_file(Utf16ToUtf8(built), Utf16ToUtf8(remote));

    TOrvZelSync sync(nullptr);
    sync.LocalMDB = local;
    sync.RemoteMDB = remote;
    sync.StartReplicationLife(true);
    auto start = std::chrono::steady_clock::now();
    sync.Synchronize(true);
    std::printf("first run on two copies: %.2f s\n", Since(start));

    ChangeOnePercent(local, contacts, 1, 10000000);
    ChangeOnePercent(remote, contacts, 2, 20000000);
    start = std::chrono::steady_clock::now();
    sync.Synchronize(true);
    const double changed = Since(start);
    start = std::chrono::steady_clock::now();
    sync.Synchronize(true);
    const double unchanged = Since(start);

    const double reading = Best([&] {
        for (const WideString& file : {local, remote}) {
            TADOConnection raw(nullptr);
            OpenOnEngine(raw, file);
            EngineReadModuleTables(raw);
        }
    });
    std::printf("reading both databases' tables with raw SQL: %.2f s\n", reading);
    std::printf("1%% changed on each side, synchronised: %.2f s (%.1fx raw SQL)\n", changed, changed / reading);
    std::printf("nothing changed: %.2f s (%.1fx raw SQL)\n", unchanged, unchanged / reading);
    std::filesystem::remove_all(folder);
    return 0;
}
