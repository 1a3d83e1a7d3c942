// ado_bench [rows]: writing and reading contact-like rows through the ADO
// data set, against the engine's own prepared statements.
//
// Makes a database with two tables of the same twelve columns (keys, texts,
// a memo, dates, currency, Booleans) through the catalog, then times, in one
// run:
//   write  TADODataSet appending the rows (100,000 by default), field by
//          field, in one transaction;
//   read   a TADODataSet on the table read back field by field;
// and the same with raw prepared statements on the twin table. Prints the
// seconds and the ratio of each to its raw figure (aims: write within 3x,
// read within 1.5x).
#include "ADODataSet.h"
#include "AdoConnectionString.h"
#include "bench/RawReference.h"
#include "UnicodeText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char16_t* const Columns =
    u"(ContactID LONG NOT NULL CONSTRAINT %s PRIMARY KEY, LastEdit DATETIME NOT NULL, FirstName TEXT(25) NOT NULL, "
    u"LastName TEXT(50) NOT NULL, City TEXT(50), Email MEMO, Phone TEXT(25), CreatedDate DATETIME, Pledge CURRENCY NOT NULL, "
    u"Total CURRENCY NOT NULL, Deceased BIT NOT NULL, NeverAsk BIT NOT NULL)";

WideString TableSql(const char16_t* name)
{
    WideString sql = u"CREATE TABLE " + WideString(name) + u" " + Columns;
    sql.replace(sql.find(u"%s"), 2, WideString(name) + u"ID");
    return sql;
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    char folder[] = "/tmp/ado-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/bench.zel";
    TJetEngine::Create(Utf8ToUtf16(file), u"");
    TADOConnection connection(nullptr);
    connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(Utf8ToUtf16(file)));
    connection.Open();
    connection.Execute(TableSql(u"Contact"));
    connection.Execute(TableSql(u"Raw"));

    // Write through the data set.
    auto start = std::chrono::steady_clock::now();
    {
        TADODataSet data(nullptr);
        data.SetConnection(&connection);
        data.SetCommandText(u"Contact");
        data.SetCommandType(cmdTable);
        data.Open();
        TField* f[12];
        for (int c = 0; c < 12; ++c)
            f[c] = data.Fields()[c];
        connection.BeginTrans();
        char text[64];
        for (int i = 0; i < rows; ++i) {
            data.Append();
            f[0]->SetAsInteger(i + 1);
            f[1]->SetAsDateTime(39000.5 + i % 1000);
            std::snprintf(text, sizeof text, "First%d", i % 500);
            f[2]->SetAsString(Utf8ToUtf16(text));
            std::snprintf(text, sizeof text, "Last%d", i);
            f[3]->SetAsString(Utf8ToUtf16(text));
            std::snprintf(text, sizeof text, "City%d", i % 97);
            f[4]->SetAsString(Utf8ToUtf16(text));
            std::snprintf(text, sizeof text, "person%d@example.org", i);
            f[5]->SetAsString(Utf8ToUtf16(text));
            std::snprintf(text, sizeof text, "555-%04d", i % 10000);
            f[6]->SetAsString(Utf8ToUtf16(text));
            f[7]->SetAsDateTime(38000 + i % 3000);
            f[8]->SetAsCurrency(Currency::FromDouble((i % 100) * 1.25));
            f[9]->SetAsCurrency(Currency::FromDouble((i % 1000) * 10.5));
            f[10]->SetAsBoolean(i % 2 == 1);
            f[11]->SetAsBoolean(false);
            data.Post();
        }
        connection.CommitTrans();
    }
    const double write = Since(start);

    // Read back through the data set.
    start = std::chrono::steady_clock::now();
    double checksum = 0;
    int count = 0;
    double opened = 0;
    {
        TADODataSet data(nullptr);
        data.SetConnection(&connection);
        data.SetCommandText(u"SELECT * FROM Contact");
        data.SetLockType(ltReadOnly);
        data.Open();
        opened = Since(start);
        TField* f[12];
        for (int c = 0; c < 12; ++c)
            f[c] = data.Fields()[c];
        for (; !data.Eof(); data.Next()) {
            checksum += f[0]->AsInteger() + f[1]->AsDateTime();
            for (int c = 2; c <= 6; ++c)
                checksum += static_cast<double>(f[c]->AsString().size());
            checksum += f[7]->AsDateTime() + f[8]->AsCurrency().ToDouble() + f[9]->AsCurrency().ToDouble();
            checksum += (f[10]->AsBoolean() ? -1 : 0) + (f[11]->AsBoolean() ? -1 : 0);
            ++count;
        }
    }
    const double read = Since(start);
    connection.Close();

    const double rawWrite = RawInsert(file, rows);
    double rawChecksum = 0;
    const double rawRead = RawRead(file, rawChecksum);

    std::printf("ado_bench: %d rows of 12 columns (%d read back)\n", rows, count);
    std::printf("  write  data set %7.3f s   raw %7.3f s   ratio %5.2f (aim <= 3)\n", write, rawWrite, write / rawWrite);
    std::printf("  read   data set %7.3f s   raw %7.3f s   ratio %5.2f (aim <= 1.5; the open that reads every row: %.3f s)\n",
                read, rawRead, read / rawRead, opened);
    std::filesystem::remove_all(folder);
    // Both readings must have produced the same values.
    if (checksum != rawChecksum) {
        std::fprintf(stderr, "ado_bench: the data set read other values than the engine (%.17g against %.17g)\n", checksum, rawChecksum);
        return 1;
    }
    return count == rows ? 0 : 1;
}
