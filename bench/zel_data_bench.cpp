// zel_data_bench [contacts]: opening a partner database of 50,000 contacts
// and 500,000 gifts (ten per contact) through the main program's data
// module, against reading the same tables with plain SELECTs on the
// database engine in the same run.
//
// The module's opening reads every table it holds (the contacts twice: the
// current group and the full table), seeds the fixed list rows, fills the
// contact value lists and the shown contact's gifts and pictures. The
// reference opens the file and steps through SELECT * of each of those
// tables, every column read, the contacts twice. Prints the seconds of each
// (best of three) and the ratio (aim: within 3x); and the growth of the
// resident memory while the module is open against the file's size.
#include "BenchPartnerDatabase.h"
#include "NewOrvZel.h"
#include "OrvContactTable.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "ZelData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    // The data module needs the toolkit, not a display, and remembers the
    // database in a registry of the run's own; the opening is measured, not
    // the one-time repairs.
    std::filesystem::path folder;
    const WideString file = PrepareClosedDatabase("zel_data_bench", contacts, folder);

    int contactRows = 0;
    int giftRows = 0;
    // What the building freed goes back to the system first: reused, it
    // would hide the module's memory from the growth measured.
    malloc_trim(0);
    const double residentBefore = ResidentMegabytes();
    double resident = 0;
    const double module = Best([&] {
        // From the second run on the module opens the database itself, as
        // the one open at the last end.
        TZelData data(nullptr);
        if (!data.ZelConnection->Connected()) {
            data.ZelConnection->SetMdbFileName(file);
            data.ZelConnection->Open();
        }
        contactRows = data.Contact->RecordCount();
        giftRows = data.Gift->RecordCount();
        resident = std::max(resident, ResidentMegabytes() - residentBefore);
    });

    const double engine = Best([&] {
        TADOConnection raw(nullptr);
        OpenOnEngine(raw, file);
        EngineReadModuleTables(raw);
    });

    std::printf("%-34s %10s %10s %7s\n", "", "module s", "engine s", "ratio");
    std::printf("open (%d contacts, %d gifts) %*s %10.3f %10.3f %7.2f\n", contactRows, giftRows, 1, "", module, engine,
                module / engine);
    const double fileSize = FileMegabytes(file);
    std::printf("resident while open, MB / file MB %10.1f %10.1f %7.2f\n", resident, fileSize, resident / fileSize);
    std::filesystem::remove_all(folder);
    return 0;
}
