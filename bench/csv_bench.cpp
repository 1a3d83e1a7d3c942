// csv_bench [megabytes]: reading a large CSV file of gift-like rows.
//
// Generates a CSV file of the given size (100 MB by default) whose rows look
// like a gift download: a quoted donor name with commas and doubled quotes, a
// date, an amount, an account and a quoted memo. Then times, in one run:
//   floor  reading the file in the parser's block size and splitting it into
//          lines, each copied into a string (what the plainest line reader does);
//   parse  TOrvCSVParser delivering every cell;
//   load   TOrvCSVTable opening the file (parse, cells stored as records);
//   read   every cell of every record read back through the table's fields.
// Each figure is printed in MB/s with its time as a multiple of the floor's;
// the load also as a multiple of the parse (aim: within 4x). Then the memory
// the loaded table holds (resident growth over the load) and the process's
// peak, each as a multiple of the file's size (aim: the table within 3x).
#include "OrvCSV.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int BlockSize = 256 * 1024;

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

std::string GiftRows(std::size_t Bytes)
{
    static const char* const First[] = {"John", "Mary", "Peter", "Anne", "Chris", "Ruth", "Paul", "Lydia"};
    static const char* const Last[] = {"Smith", "O'Brien", "van der Berg", "Miller", "Jones", "M\xFCller", "Brown"};
    std::string csv = "Donor,Date,Amount,Account,Memo\r\n";
    csv.reserve(Bytes + 256);
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    while (csv.size() < Bytes) {
        const unsigned r = next();
        csv += '"';
        csv += Last[r % 7];
        csv += ", ";
        csv += First[(r >> 3) % 8];
        if (r % 5 == 0)
            csv += " \"\"Jr\"\"";
        csv += "\",";
        csv += std::to_string(1 + r % 12) + "/" + std::to_string(1 + (r >> 4) % 28) + "/" + std::to_string(1995 + r % 12);
        csv += ',';
        csv += std::to_string(5 + r % 500) + "." + std::to_string(10 + r % 90);
        csv += ",A" + std::to_string(100000 + r % 900000);
        csv += r % 3 == 0 ? ",\"Monthly support, thank you\"\r\n" : ",\"\"\r\n";
    }
    return csv;
}

// The process's resident memory now, in MB.
double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double PeakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void Report(const char* What, double Seconds, double Megabytes, double Floor)
{
    std::printf("%-22s %8.3f s %9.1f MB/s %7.2fx the floor\n", What, Seconds, Megabytes / Seconds, Seconds / Floor);
}

} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const WideString fileName = GetGarbageCollectedTempFile(u".csv");
    double size = 0;
    {
        const std::string csv = GiftRows(static_cast<std::size_t>(megabytes * 1024 * 1024));
        TOrvFileStream out(fileName, fmCreate);
        out.WriteBuffer(csv.data(), static_cast<int>(csv.size()));
        size = static_cast<double>(csv.size()) / (1024 * 1024);
    }

    // The floor, twice: the first run also brings the file into the cache.
    double floor = 0;
    std::size_t lines = 0;
    for (int run = 0; run < 2; ++run) {
        const auto start = std::chrono::steady_clock::now();
        TOrvFileStream in(fileName, fmOpenRead);
        std::string block(BlockSize, '\0');
        std::string line;
        lines = 0;
        for (int read; (read = in.Read(block.data(), BlockSize)) > 0;) {
            for (int i = 0; i < read; ++i) {
                const char c = block[static_cast<std::size_t>(i)];
                if (c == '\n') {
                    ++lines;
                    line.clear();
                } else if (c != '\r') {
                    line.push_back(c);
                }
            }
        }
        floor = Seconds(start);
    }

    auto start = std::chrono::steady_clock::now();
    std::size_t cells = 0;
    std::size_t rows = 0;
    {
        TOrvFileStream in(fileName, fmOpenRead);
        TOrvCSVParser parser;
        parser.OnCellDone = [&cells](int, int, const WideString&) { ++cells; };
        parser.OnRowDone = [&rows](int) { ++rows; };
        parser.ParseCSVStream(&in, u',');
    }
    const double parse = Seconds(start);

    const double residentBefore = ResidentMegabytes();
    start = std::chrono::steady_clock::now();
    TOrvCSVTable table(nullptr);
    table.LoadFromFile(fileName);
    const double load = Seconds(start);
    const double held = ResidentMegabytes() - residentBefore;

    // Reading every cell of every record back through the fields.
    start = std::chrono::steady_clock::now();
    std::size_t characters = 0;
    for (table.First(); !table.Eof(); table.Next())
        for (int f = 0; f < table.FieldCount(); ++f)
            characters += table.Fields()[f]->AsString().size();
    const double scan = Seconds(start);

    std::printf("csv_bench: %.1f MB, %zu lines, %zu rows, %zu cells, %d records\n", size, lines, rows, cells,
                table.RecordCount());
    Report("floor (split lines)", floor, size, floor);
    Report("parse into rows", parse, size, floor);
    Report("load TOrvCSVTable", load, size, floor);
    Report("read every cell back", scan, size, floor);
    std::printf("load / parse %.2f (aim <= 4); %zu characters read back\n", load / parse, characters);
    std::printf("table holds %8.1f MB  %5.2fx the file (aim <= 3); process peak %.1f MB\n", held, held / size,
                PeakMegabytes());
    return 0;
}
