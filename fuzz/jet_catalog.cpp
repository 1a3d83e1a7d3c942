// The catalog and DDL readers of the database layer. A table's definition is
// read from the database file (a damaged or foreign file holds anything), and
// DDL comes from users' queries and saved queries: reading either must refuse
// cleanly or give a model that the engine can turn into SQL and keep.
#include "AdoErrors.h"
#include "JetDdl.h"
#include "JetEngine.h"
#include "JetSchema.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

std::filesystem::path GFolder;
std::shared_ptr<TJetEngine> GEngine;

void RemoveFolder()
{
    GEngine.reset();
    std::error_code Ignored;
    std::filesystem::remove_all(GFolder, Ignored);
}

// A database with a table of every kind of column, a key, an index and a
// relation, so that ALTER and DROP statements have something to work on.
void OpenEngine()
{
    char Template[] = "/tmp/orv-fuzz-catalog-XXXXXX";
    if (mkdtemp(Template) == nullptr)
        std::abort();
    GFolder = Template;
    std::atexit(RemoveFolder);
    const WideString File = Utf8ToUtf16((GFolder / "fuzz.zel").string());
    TJetEngine::Create(File, u"");
    GEngine = TJetEngine::Open(File, u"", true);
    GEngine->Execute(u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, "
                     u"FileAs TEXT(50) NOT NULL DEFAULT \"x\", Notes MEMO, Active BIT NOT NULL DEFAULT 0, "
                     u"Amount CURRENCY, Born DATETIME, Ratio DOUBLE)");
    GEngine->Execute(u"CREATE UNIQUE INDEX ByName ON Contact (FileAs DESC, Born)");
    GEngine->Execute(u"CREATE TABLE Gift (GiftID LONG NOT NULL CONSTRAINT GiftID PRIMARY KEY, ContactID LONG NOT NULL, "
                     u"CONSTRAINT ContactGift FOREIGN KEY (ContactID) REFERENCES Contact (ContactID) ON DELETE CASCADE)");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (!GEngine)
        OpenEngine();
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);

    // A stored definition: read, turned into SQL, written and read again alike.
    const TJetTable Table = ParseJetTable(u"Fuzz", Bytes);
    try {
        CreateTableSql(Table, u"Fuzz");
        CreateIndexSql(Table);
        CreateTriggerSql(Table);
    } catch (const EJetSyntaxError&) {
        // a stored default that is not an expression
    }
    const std::string Written = SerializeJetTable(Table);
    if (SerializeJetTable(ParseJetTable(u"Fuzz", Written)) != Written)
        std::abort();

    // A DDL statement, carried out and undone.
    GEngine->BeginTrans();
    try {
        ExecuteJetDdl(*GEngine, Utf8ToUtf16(Bytes));
    } catch (const EJetSyntaxError&) {
    } catch (const EOleException&) {
    }
    GEngine->RollbackTrans();
    if (GEngine->TableNames().size() != 2)
        std::abort();
    return 0;
}
