// outlook_sync_bench [contacts]: what a synchronisation of the contacts with
// an address book folder costs against plain file work on the same files.
//
// Builds a partner database of 10,000 contacts by default (through the
// tables), then times, in one run:
//   first sync   the contact engine's analysis and actions into an empty
//                address book (every contact becomes a vCard file);
//   plain write  the same files, byte for byte, written into an empty folder
//                with plain writes (reference 1; aim: first sync within 5x);
//   unchanged    the analysis of a second synchronisation, nothing changed;
//   plain read   every file of the address book read whole (reference 2;
//                aim: unchanged within 3x).
// Each figure is the best of three runs where a run can be repeated.
#include "BenchPartnerDatabase.h"
#include "EasyContactOutlookSync.h"
#include "OrvContactTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace bench;
namespace fs = std::filesystem;

namespace {

std::vector<std::pair<std::string, std::string>> ReadAll(const fs::path& Folder)
{
    std::vector<std::pair<std::string, std::string>> Files;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder)) {
        std::ifstream In(Entry.path(), std::ios::binary);
        Files.emplace_back(Entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
    }
    return Files;
}

} // namespace

int main(int argc, char** argv)
{
    const int Contacts = argc > 1 ? std::atoi(argv[1]) : 10000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const fs::path Folder = fs::temp_directory_path() / ("outlook_sync_bench." + std::to_string(getpid()));
    fs::create_directories(Folder / "Store");
    const WideString File = Utf8ToUtf16((Folder / "Bench.zel").string());
    TOrvZelConnection Connection(nullptr);
    BuildDatabase(Connection, File, Contacts);

    TOrvContactTable Table(nullptr);
    Table.SetConnection(&Connection);
    Table.SetIndexName(u"ContactID");
    Table.Open();
    const std::vector<TMapiRoot> Roots{{u"Bench", Utf8ToUtf16((Folder / "Store").string())}};

    double FirstSync = 1e9;
    for (int Run = 0; Run < 3; ++Run) {
        fs::remove_all(Folder / "Store" / "Contacts");
        fs::create_directories(Folder / "Store" / "Contacts");
        const auto Start = std::chrono::steady_clock::now();
        TEasyContactOutlookSync Engine(nullptr);
        Engine.PrepareSettings(&Table, Roots, u"Bench/Contacts", {});
        Engine.UpdateSyncList();
        Engine.DoActions();
        FirstSync = std::min(FirstSync, Since(Start));
    }

    const std::vector<std::pair<std::string, std::string>> Written = ReadAll(Folder / "Store" / "Contacts");
    const double PlainWrite = Best([&] {
        fs::remove_all(Folder / "Plain");
        fs::create_directories(Folder / "Plain");
        for (const auto& [Name, Bytes] : Written) {
            std::ofstream Out(Folder / "Plain" / Name, std::ios::binary);
            Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        }
    });

    int Reviewed = -1;
    const double Unchanged = Best([&] {
        TEasyContactOutlookSync Engine(nullptr);
        Engine.PrepareSettings(&Table, Roots, u"Bench/Contacts", {});
        Engine.UpdateSyncList();
        Reviewed = Engine.GetReconIDs()->Count();
    });
    std::size_t Bytes = 0;
    const double PlainRead = Best([&] {
        Bytes = 0;
        for (const auto& [Name, Text] : ReadAll(Folder / "Store" / "Contacts"))
            Bytes += Text.size();
    });

    std::printf("%zu vCard files, %.1f MB\n", Written.size(), static_cast<double>(Bytes) / (1024 * 1024));
    std::printf("first sync   %7.3f s  %5.1fx plain write (%.3f s)\n", FirstSync, FirstSync / PlainWrite, PlainWrite);
    std::printf("unchanged    %7.3f s  %5.1fx plain read (%.3f s), %d to review\n", Unchanged, Unchanged / PlainRead,
                PlainRead, Reviewed);
    fs::remove_all(Folder);
    return 0;
}
