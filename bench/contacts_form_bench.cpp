// contacts_form_bench [contacts]: the contacts window on a partner database
// of 50,000 contacts (ten gifts each), from its creation until it shows the
// whole group in its list and the first contact in its header, and the
// select-contact dialog until it lists every contact, each against
// reading the list's columns (key and file-as name, in file-as order) with a
// plain SELECT on the database engine in the same run.
//
// The data module is opened once, outside both timings: the window is what
// is measured. Prints the seconds of each (best of three) and the ratio
// (aim for the window: within 2x), then the same for the first of the three
// runs of each.
#include "BenchPartnerDatabase.h"
#include "Forms.h"
#include "NewOrvZel.h"
#include "OrvContactsForm.h"
#include "OrvFilteredContactTable.h"
#include "OrvMdiForms.h"
#include "OrvQVVerUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "SelectContactForm.h"
#include "UnicodeText.h"
#include "ZelData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    std::filesystem::path folder;
    const WideString file = PrepareClosedDatabase("contacts_form_bench", contacts, folder);

    ZelData = new TZelData(nullptr);
    if (!ZelData->ZelConnection->Connected()) {
        ZelData->ZelConnection->SetMdbFileName(file);
        ZelData->ZelConnection->Open();
    }
    auto* main = new TOrvMdiMainForm(nullptr);
    Application()->SetMainForm(main);
    main->Show();

    // The first of the three runs also counts alone: it may read rows that
    // the later runs find already read.
    const auto timedFirst = [](double& First, const std::function<void()>& Run) {
        return Best([&] {
            const auto start = std::chrono::steady_clock::now();
            Run();
            if (First == 0)
                First = Since(start);
        });
    };
    int lines = 0;
    WideString position;
    double firstWindow = 0;
    const double window = timedFirst(firstWindow, [&] {
        delete ContactsForm;
        ShowContactsForm();
        auto* form = static_cast<TOrvContactsForm*>(ContactsForm);
        lines = form->ContactListBox->Items()->GetCount();
        position = form->PositionLabel->Caption();
    });

    int choices = 0;
    double firstDialog = 0;
    const double dialog = timedFirst(firstDialog, [&] {
        std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(ZelData->Contact, nullptr));
        form->Show();
        choices = form->ContactList->Items()->GetCount();
    });

    int rows = 0;
    const double engine = Best([&] {
        TADOConnection raw(nullptr);
        OpenOnEngine(raw, file);
        rows = EngineCount(raw, u"SELECT ContactID, FileAs FROM Contact ORDER BY FileAs");
    });

    std::printf("%-40s %10s %10s %7s\n", "", "window s", "engine s", "ratio");
    std::printf("contacts window (%d lines, shows %s) %*s %10.3f %10.3f %7.2f\n", lines,
                Utf16ToUtf8(position).c_str(), 1, "", window, engine, window / engine);
    std::printf("select-contact dialog (%d lines) %*s %10.3f %10.3f %7.2f\n", choices, 7, "", dialog, engine,
                dialog / engine);
    std::printf("contacts window, first opening %9s %10.3f %10.3f %7.2f\n", "", firstWindow, engine, firstWindow / engine);
    std::printf("select-contact dialog, first opening %3s %10.3f %10.3f %7.2f\n", "", firstDialog, engine,
                firstDialog / engine);
    std::printf("(engine read %d rows)\n", rows);
    delete ContactsForm;
    Application()->SetMainForm(nullptr);
    delete main;
    delete ZelData;
    ZelData = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
