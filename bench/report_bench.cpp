// report_bench [contacts]: the contribution and late-donor reports on a
// database of 50,000 contacts and 500,000 gifts (ten per contact), against
// the same figures computed by one SQL statement each on the database engine.
//
// Builds the database through the tables (see BenchPartnerDatabase.h), gives
// every third contact a monthly pledge with a good-until date, then times, in
// one run:
//   contribution  the report of 13 months and of 20 quarters ending December
//                 2023 (the gifts run from 2019 to 2023), against the one
//                 aggregate of the gifts per contact and month stepped
//                 through on the engine;
//   late donors   the four lists, against the one SELECT of the pledged
//                 contacts stepped through on the engine.
// Prints the seconds of each and its ratio to the engine's (aim: within 2x).
#include "BenchPartnerDatabase.h"
#include "ContributionReport.h"
#include "LateDonorReport.h"
#include "OrvQVDBUtils.h"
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder = RunFolder("report_bench");
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, contacts);
    connection.Execute(u"UPDATE Contact SET MonthlyPledge = 25, PledgeReceived = TRUE, GoodUntil = LastGiftDate "
                       u"WHERE ContactID MOD 3 = 1");

    std::printf("%-26s %8s %10s %10s %7s\n", "report", "rows", "report s", "engine s", "ratio");
    const TDateTime today = EncodeDate(2023, 12, 15);
    const struct {
        const char* Name;
        int Periods;
        int Months;
    } cases[] = {{"contribution 13 months", 13, 1}, {"contribution 20 quarters", 20, 3}};
    for (const auto& c : cases) {
        TContributionReport report;
        const double mine = Best([&] {
            CalcContributionReport(&connection, c.Periods, c.Months, u"TRUE", {}, today, report);
        });
        TDateTime first, end;
        ContributionRange(today, c.Periods, c.Months, first, end);
        const WideString range = u"Gift.GiftDate >= " + DateToSQL(&connection, first) + u" AND Gift.GiftDate < " +
                                 DateToSQL(&connection, end);
        const double engine = Best([&] {
            EngineCount(connection, u"SELECT Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate), "
                                    u"Sum(Gift.Amount) FROM Gift WHERE " +
                                        range + u" GROUP BY Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate)");
        });
        std::printf("%-26s %8zu %10.4f %10.4f %7.2f\n", c.Name, report.Rows.size(), mine, engine, mine / engine);
    }

    TLateDonorLists lists;
    const TOrvDate knownUntil = static_cast<TOrvDate>(EncodeDate(2023, 12, 31));
    const double mine = Best([&] { CalcLateDonors(&connection, knownUntil, lists); });
    const double engine = Best([&] {
        EngineCount(connection,
                    u"SELECT ContactID, FileAs, PledgeReceived, GoodUntil FROM Contact WHERE MonthlyPledge > 0");
    });
    std::size_t rows = 0;
    for (const auto& list : lists)
        rows += list.size();
    std::printf("%-26s %8zu %10.4f %10.4f %7.2f\n", "late donors", rows, mine, engine, mine / engine);

    connection.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
