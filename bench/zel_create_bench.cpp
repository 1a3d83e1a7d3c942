// zel_create_bench [runs]: what creating an empty partner database costs.
//
// Creates the database (5 times by default) in a fresh temporary folder and
// times, in one run:
//   create     CreateOrvZelSchema: the tables, the queued column defaults and
//              required Yes/No columns, the saved queries, the move into place;
//   reference  the tables alone (the catalog part of the creation, its queued
//              commands dropped), the floor the rest is measured against.
// Prints the fastest and the median seconds of each and the ratio of the
// creation's median to the reference's (aim: a creation under 0.3 s).
#include "AdoxUtils.h"
#include "NewOrvZel.h"
#include "OrvClasses.h"
#include "UnicodeText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

struct TFigures {
    double Fastest;
    double Median;
};

// Runs Work once per file name and times each run.
TFigures Time(int Runs, const std::string& Folder, const char* Stem, const std::function<void(const WideString&)>& Work)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        const WideString file = Utf8ToUtf16(Folder + "/" + Stem + std::to_string(i) + ".zel");
        const auto start = std::chrono::steady_clock::now();
        Work(file);
        times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    char folder[] = "/tmp/zel-create-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const WideString password = u"bench";

    const TFigures reference = Time(runs, folder, "tables", [&](const WideString& File) {
        InternalCreateOrvZel(File, password);
        SQLCommands().Clear();
    });
    const TFigures create = Time(runs, folder, "partners", [&](const WideString& File) { CreateOrvZelSchema(File, password); });

    std::printf("creating a partner database, %d runs (seconds: fastest, median)\n", runs);
    std::printf("  reference (tables only)  %.3f  %.3f\n", reference.Fastest, reference.Median);
    std::printf("  create                   %.3f  %.3f  (%.1fx the reference)\n", create.Fastest, create.Median,
                create.Median / reference.Median);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
