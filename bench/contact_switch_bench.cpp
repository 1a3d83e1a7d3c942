// contact_switch_bench [contacts] [moves]: moving to the next contact in the
// contacts window on a partner database of 50,000 contacts and 500,000 gifts
// (ten each), with the window showing each of its pages in turn (Address,
// Zel, Personal, Tasks, History, Notes, Photos), against reading that contact's own rows (the
// contact, its gifts newest first, its pictures, tasks and history) with
// plain SELECTs on the database engine in the same run.
//
// Prints the milliseconds of one move (the mean of each run of moves, best of
// three runs) and the ratio (aim: within 5x, and well under the tenth of a
// second a user notices).
#include "BenchZelWindow.h"
#include "Forms.h"
#include "IntegerText.h"
#include "OrvCommonControls.h"
#include "OrvContactsForm.h"
#include "OrvFilteredContactTable.h"
#include "OrvMdiForms.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "ZelData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int moves = argc > 2 ? std::atoi(argv[2]) : 200;
    std::filesystem::path folder;
    const WideString file = PrepareClosedDatabase("contact_switch_bench", contacts, folder);

    TOrvMdiMainForm* main = OpenWindowBenchData(file);
    ShowContactsForm();
    auto* form = static_cast<TOrvContactsForm*>(ContactsForm);
    TOrvFilteredContactTable* group = ZelData->DisplayContact;

    // Each run starts from the first contact, so every run moves over the same rows.
    const auto window = [&](const WideString& Page) {
        form->ContactPages->SetActivePage(static_cast<TOrvTabSheet*>(form->FindComponent(Page)));
        Application()->ProcessMessages();
        return Best([&] {
                   group->First();
                   for (int n = 0; n < moves; ++n) {
                       group->Next();
                       Application()->ProcessMessages();
                   }
               }) /
               moves;
    };
    const double address = window(u"AddressSheet");
    const double zel = window(u"ZelSheet");
    const double personal = window(u"PersonalSheet");
    const double tasks = window(u"TasksSheet");
    const double history = window(u"HistorySheet");
    const double notes = window(u"NotesSheet");
    const double photos = window(u"PhotosSheet");

    std::vector<Integer> ids;
    group->First();
    for (int n = 0; n < moves; ++n) {
        group->Next();
        ids.push_back(group->GetQID());
    }
    int rows = 0;
    TADOConnection raw(nullptr);
    OpenOnEngine(raw, file);
    const double engine = Best([&] {
                              rows = 0;
                              for (Integer id : ids) {
                                  const WideString key = IntToStr(id);
                                  rows += EngineCount(raw, u"SELECT * FROM Contact WHERE ContactID = " + key);
                                  rows += EngineCount(raw, u"SELECT * FROM Gift WHERE ContactID = " + key +
                                                               u" ORDER BY GiftDate DESC");
                                  rows += EngineCount(raw, u"SELECT * FROM Picture WHERE ContactID = " + key);
                                  rows += EngineCount(raw, u"SELECT * FROM Task WHERE ContactID = " + key);
                                  rows += EngineCount(raw, u"SELECT * FROM History WHERE ContactID = " + key);
                              }
                          }) /
                          moves;

    std::printf("%-44s %10s %10s %7s\n", "", "window ms", "engine ms", "ratio");
    const auto line = [&](const char* What, double Seconds) {
        std::printf("next contact, %-30s %10.3f %10.3f %7.2f\n", What, Seconds * 1000, engine * 1000, Seconds / engine);
    };
    line("Address page", address);
    line("Zel page (gift grid, strip)", zel);
    line("Personal page", personal);
    line("Tasks page (task list)", tasks);
    line("History page (history list)", history);
    line("Notes page (rich text)", notes);
    line("Photos page (pictures)", photos);
    std::printf("(%d moves per run; the engine read %d rows per run)\n", moves, rows);
    CloseWindowBenchData(ContactsForm, main, folder);
    return 0;
}
