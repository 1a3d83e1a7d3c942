// make_old_zel_databases FOLDER: the partner databases of every schema
// version before 1.6 that the upgrade tests copy (see OldDatabase in
// OldZelDatabases.h), made once per test run instead of once per test.
// Databases left by an earlier run are replaced.
#include "OldZelDatabases.h"
#include "ZelTestConnection.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_old_zel_databases FOLDER\n");
        return 2;
    }
    try {
        GiveProgramVersion16();
        std::error_code ec;
        std::filesystem::remove_all(argv[1], ec);
        std::filesystem::create_directories(argv[1]);
        for (Integer version : oldzel::OldVersions())
            oldzel::MakeOldDatabase(argv[1], version);
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_old_zel_databases: %s\n", Utf16ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
